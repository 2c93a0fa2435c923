// Change-log values. All numbers are unsigned LEB128.
//
//   change_set := flags:1 size{popcount(flags & 0x7F)} ids{...} [extension]
//   flags      := 0x01 inserted | 0x02 updated | 0x04 touched | 0x08 deleted
//               | 0x10 pair_inserted | 0x20 pair_updated | 0x40 pair_deleted
//               | 0x80 extension present
//   ids        := sorted ascending, each as its difference from the previous
//                 (first from 0); with `wide`, pair ids as
//                 (high - prev_high) zigzag(low - prev_low)
//   extension  := which:1 (0x01 first | 0x02 second) size{..} first_ids second_ids
//
//   named list (names) := len bytes { common_prefix rest_len rest_bytes }*
//   named list (ids)   := { high_delta count low_delta{count} }*
#include "v1/store/change_set.h"

#include <algorithm>

#include "platform/codec/leb128.h"
#include "platform/codec/zigzag.h"

namespace v1::store {
namespace {

using platform::codec::put_leb128;

std::optional<uint32_t> resolve(DocumentRef ref, const AssignedIds& ids) {
  if (ref.is_literal()) return ref.value;
  return ids.id_at(ref.value);
}

std::vector<uint64_t> sorted_ids(const ChangeSet::IdSet& set, const ChangeSet& cs, const AssignedIds* ids) {
  std::vector<uint64_t> v;
  v.reserve(set.size());
  set.for_each([&](uint64_t id) { v.push_back(id); });
  if (ids != nullptr) {
    for (uint64_t& id : v) {
      if (id < kPlaceholderBase) continue;
      const uint32_t index = static_cast<uint32_t>(id);
      if (index >= cs.refs.size()) continue;
      const ChangeRef& ref = cs.refs[index];
      const uint64_t document = *resolve(ref.document, *ids);
      id = ref.second ? (uint64_t{*resolve(*ref.second, *ids)} << 32) | document : document;
    }
  }
  std::sort(v.begin(), v.end());
  return v;
}

void put_plain(Bytes& out, const std::vector<uint64_t>& ids) {
  uint64_t prev = 0;
  for (uint64_t id : ids) {
    put_leb128(out, id - prev);
    prev = id;
  }
}

void put_wide(Bytes& out, const std::vector<uint64_t>& ids) {
  uint64_t prev_high = 0;
  uint64_t prev_low = 0;
  for (uint64_t id : ids) {
    const uint64_t high = id >> 32;
    const uint64_t low = id & 0xFFFFFFFFull;
    put_leb128(out, high - prev_high);
    const int64_t d = static_cast<int64_t>(low) - static_cast<int64_t>(prev_low);
    put_leb128(out, platform::codec::zigzag_encode(d));
    prev_high = high;
    prev_low = low;
  }
}

}  // namespace

uint64_t ChangeSet::id_of(DocumentRef document, std::optional<DocumentRef> second) {
  if (document.is_literal() && !second) return document.value;
  if (document.is_literal() && second->is_literal()) return (uint64_t{second->value} << 32) | document.value;
  const ChangeRef ref{document, second};
  auto it = std::find(refs.begin(), refs.end(), ref);
  if (it == refs.end()) it = refs.insert(refs.end(), ref);
  return kPlaceholderBase + static_cast<uint64_t>(it - refs.begin());
}

void serialize_change_set(const ChangeSet& cs, bool wide, const AssignedIds* ids, Bytes& out) {
  std::size_t reserve = 8;
  for (int i = 0; i < 7; ++i) reserve += cs.sets[i].size() * (i < 4 ? 2 : (wide ? 3 : 2));
  out.reserve(out.size() + reserve);

  const bool with_extension = cs.extension && (!cs.extension->first.empty() || !cs.extension->second.empty());
  uint8_t flags = 0;
  for (int i = 0; i < 7; ++i) {
    if (!cs.sets[i].empty()) flags |= static_cast<uint8_t>(1u << i);
  }
  if (with_extension) flags |= 0x80;
  out.push_back(flags);
  for (int i = 0; i < 7; ++i) {
    if (!cs.sets[i].empty()) put_leb128(out, cs.sets[i].size());
  }
  for (int i = 0; i < 4; ++i) {
    if (!cs.sets[i].empty()) put_plain(out, sorted_ids(cs.sets[i], cs, ids));
  }
  for (int i = 4; i < 7; ++i) {
    if (cs.sets[i].empty()) continue;
    auto v = sorted_ids(cs.sets[i], cs, ids);
    wide ? put_wide(out, v) : put_plain(out, v);
  }
  if (with_extension) {
    const auto& ext = *cs.extension;
    out.push_back(static_cast<uint8_t>((ext.first.empty() ? 0 : 0x01) | (ext.second.empty() ? 0 : 0x02)));
    if (!ext.first.empty()) put_leb128(out, ext.first.size());
    if (!ext.second.empty()) put_leb128(out, ext.second.size());
    if (!ext.first.empty()) put_plain(out, sorted_ids(ext.first, cs, ids));
    if (!ext.second.empty()) {
      auto v = sorted_ids(ext.second, cs, ids);
      wide ? put_wide(out, v) : put_plain(out, v);
    }
  }
}

Bytes serialize_named_list(const std::vector<NamedItem>& items, bool names) {
  Bytes out;
  if (names) {
    const Bytes* prev = nullptr;
    for (const auto& item : items) {
      const Bytes* name = std::get_if<Bytes>(&item);
      if (name == nullptr) continue;
      if (prev == nullptr) {
        put_leb128(out, name->size());
        out.insert(out.end(), name->begin(), name->end());
      } else {
        std::size_t common = 0;
        while (common < prev->size() && common < name->size() && (*prev)[common] == (*name)[common]) ++common;
        // Back off to a character boundary of the new name.
        while (common > 0 && common < name->size() && ((*name)[common] & 0xC0) == 0x80) --common;
        put_leb128(out, common);
        put_leb128(out, name->size() - common);
        out.insert(out.end(), name->begin() + static_cast<std::ptrdiff_t>(common), name->end());
      }
      prev = name;
    }
    return out;
  }
  std::vector<uint64_t> ids;
  for (const auto& item : items) {
    if (const uint64_t* id = std::get_if<uint64_t>(&item)) ids.push_back(*id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  uint64_t prev_high = 0;
  for (std::size_t i = 0; i < ids.size();) {
    const uint64_t high = ids[i] >> 32;
    std::size_t j = i;
    while (j < ids.size() && (ids[j] >> 32) == high) ++j;
    put_leb128(out, high - prev_high);
    put_leb128(out, j - i);
    uint64_t prev_low = 0;
    for (std::size_t k = i; k < j; ++k) {
      const uint64_t low = ids[k] & 0xFFFFFFFFull;
      put_leb128(out, low - prev_low);
      prev_low = low;
    }
    prev_high = high;
    i = j;
  }
  return out;
}

}  // namespace v1::store
