#include "source_v1/change_set.h"

#include <algorithm>
#include <array>

#include "platform/codec/leb128.h"
#include "platform/codec/zigzag.h"
#include "platform/text/utf8.h"

namespace source_v1 {
namespace {

using platform::codec::Cursor;

std::optional<uint64_t> read_change_number(Cursor& in) {
  std::size_t used = 0;
  auto v = platform::codec::get_leb128(in.rest(), 10, 64, &used);
  if (!v) return std::nullopt;
  // A tenth byte carries only bit 63.
  if (used == 10 && in.rest()[9] > 1) return std::nullopt;
  in.read_bytes(used);
  return v;
}

std::vector<uint64_t>& change_part_list(DecodedChangeSet& cs, int part) {
  switch (part) {
    case 0: return cs.containers_inserted;
    case 1: return cs.containers_updated;
    case 2: return cs.containers_changed;
    case 3: return cs.containers_deleted;
    case 4: return cs.inserted;
    case 5: return cs.updated;
    case 6: return cs.deleted;
    case 7: return cs.containers_updated;
    default: return cs.updated;
  }
}

constexpr bool is_item_part(int part) { return part == 4 || part == 5 || part == 6 || part == 8; }

void sort_unique_ids(std::vector<uint64_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

bool decode_change_lists(Cursor& in, uint16_t parts, bool pairs, DecodedChangeSet& out) {
  std::array<uint64_t, 9> counts{};
  for (int part = 0; part < 9; ++part) {
    if ((parts >> part & 1u) == 0) continue;
    auto n = read_change_number(in);
    if (!n) return false;
    counts[part] = *n;
  }
  for (int part = 0; part < 9; ++part) {
    if ((parts >> part & 1u) == 0) continue;
    std::vector<uint64_t>& list = change_part_list(out, part);
    // A corrupt count must not reserve more than the input could hold.
    list.reserve(list.size() + static_cast<std::size_t>(std::min<uint64_t>(counts[part], in.remaining())));
    if (pairs && is_item_part(part)) {
      uint32_t high = 0;
      uint32_t low = 0;
      for (uint64_t i = 0; i < counts[part]; ++i) {
        auto h = read_change_number(in);
        if (!h) return false;
        auto z = read_change_number(in);
        if (!z) return false;
        high += static_cast<uint32_t>(*h);
        low += static_cast<uint32_t>(platform::codec::zigzag_decode(*z));
        list.push_back(uint64_t{high} << 32 | low);
      }
    } else {
      uint64_t id = 0;
      for (uint64_t i = 0; i < counts[part]; ++i) {
        auto d = read_change_number(in);
        if (!d) return false;
        id += *d;
        list.push_back(id);
      }
    }
  }
  return true;
}

std::optional<DecodedChangeSet> decode_change_set(v1::store::ByteView value, bool pairs) {
  Cursor in(value);
  auto flags = in.read_u8();
  if (!flags) return std::nullopt;
  DecodedChangeSet out;
  if (!decode_change_lists(in, *flags & 0x7F, pairs, out)) return std::nullopt;
  if ((*flags & 0x80) != 0) {
    auto ext = in.read_u8();
    if (!ext || *ext > 3) return std::nullopt;
    if (!decode_change_lists(in, static_cast<uint16_t>(*ext << 7), pairs, out)) return std::nullopt;
    sort_unique_ids(out.updated);
    sort_unique_ids(out.containers_updated);
  }
  if (!in.at_end()) return std::nullopt;
  return out;
}

std::optional<std::vector<VanishedPair>> decode_vanished_pairs(v1::store::ByteView value, std::size_t* unread) {
  Cursor in(value);
  std::vector<VanishedPair> out;
  uint64_t first = 0;
  if (unread != nullptr) *unread = 0;
  while (!in.at_end()) {
    // A group's first number cut short by the end of the value, or longer
    // than ten bytes, ends the value: the version 1 server reads it so too.
    std::size_t used = 0;
    if (!platform::codec::get_leb128(in.rest(), 10, 64, &used)) {
      if (unread != nullptr) *unread = in.remaining();
      break;
    }
    auto d = read_change_number(in);
    if (!d) return std::nullopt;
    auto n = read_change_number(in);
    if (!n) return std::nullopt;
    first += *d;
    uint64_t second = 0;
    for (uint64_t i = 0; i < *n; ++i) {
      auto e = read_change_number(in);
      if (!e) return std::nullopt;
      second += *e;
      out.emplace_back(static_cast<uint32_t>(first), static_cast<uint32_t>(second));
    }
  }
  return out;
}

std::optional<std::vector<std::string>> decode_vanished_strings(v1::store::ByteView value) {
  Cursor in(value);
  std::vector<std::string> out;
  // Every name may repeat the whole previous one for two bytes of input, so
  // the decoded size is counted before each name is built.
  std::size_t total = 0;
  while (!in.at_end()) {
    std::size_t prefix = 0;
    if (!out.empty()) {
      auto p = read_change_number(in);
      if (!p) return std::nullopt;
      const std::string& prev = out.back();
      if (*p > prev.size()) return std::nullopt;
      prefix = static_cast<std::size_t>(*p);
      if (prefix < prev.size() && (static_cast<uint8_t>(prev[prefix]) & 0xC0) == 0x80) return std::nullopt;
    }
    auto len = read_change_number(in);
    if (!len || *len > in.remaining()) return std::nullopt;
    const std::size_t size = prefix + static_cast<std::size_t>(*len);
    if (size > kMaxVanishedNamesBytes - total) return std::nullopt;
    total += size;
    auto bytes = in.read_bytes(static_cast<std::size_t>(*len));
    if (!bytes || !platform::text::is_valid_utf8(*bytes)) return std::nullopt;
    std::string s;
    s.reserve(size);
    if (!out.empty()) s.assign(out.back(), 0, prefix);
    s.append(bytes->begin(), bytes->end());
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace source_v1
