#include "v016/store/change_log.h"

#include <algorithm>
#include <array>

#include "platform/codec/cursor.h"
#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"

namespace v016::store {

Bytes ChangeLogKey::serialize(uint64_t change_id, uint32_t account_id, uint8_t collection) {
  Bytes out;
  out.reserve(16);
  platform::codec::put_u32_be(out, account_id);
  out.push_back(collection);
  platform::codec::put_u64_be(out, change_id);
  return out;
}

Bytes ChangeSet::serialize() const {
  using platform::codec::put_leb128;
  const std::size_t total = container_inserted.size() + container_updated.size() + child_updated.size() +
                            container_deleted.size() + inserted.size() + updated.size() + deleted.size();
  Bytes out;
  out.reserve(8 * total + 33);
  for (std::size_t n : {container_inserted.size(), container_updated.size(), child_updated.size(),
                        container_deleted.size(), inserted.size(), updated.size(), deleted.size()}) {
    put_leb128(out, n);
  }
  for (const auto* set : {&container_inserted, &container_updated, &child_updated, &container_deleted}) {
    for (uint32_t id : *set) put_leb128(out, id);
  }
  for (const auto* set : {&inserted, &updated, &deleted}) {
    for (uint64_t id : *set) put_leb128(out, id);
  }
  return out;
}

std::optional<DecodedChangeSet> decode_change_set(ByteView value) {
  platform::codec::Cursor in(value);
  std::array<uint64_t, 7> counts{};
  for (uint64_t& count : counts) {
    auto n = in.read_leb128_u64();
    if (!n) return std::nullopt;
    count = *n;
  }
  DecodedChangeSet set;
  std::array<std::vector<uint64_t>*, 7> lists = {&set.container_inserted, &set.container_updated,
                                                 &set.child_updated,      &set.container_deleted,
                                                 &set.inserted,           &set.updated,
                                                 &set.deleted};
  for (std::size_t i = 0; i < lists.size(); ++i) {
    lists[i]->reserve(static_cast<std::size_t>(std::min<uint64_t>(counts[i], value.size())));
    for (uint64_t k = 0; k < counts[i]; ++k) {
      auto id = in.read_leb128_u64();
      if (!id) return std::nullopt;
      lists[i]->push_back(*id);
    }
  }
  return set;
}

Bytes serialize_log_parts(const std::vector<LogPart>& parts) {
  Bytes out;
  for (const LogPart& part : parts) {
    if (const auto* n = std::get_if<LogPart::U64>(&part.v)) {
      platform::codec::put_u64_be(out, n->value);
    } else if (const auto* p = std::get_if<LogPart::U32Pair>(&part.v)) {
      platform::codec::put_u32_be(out, p->first);
      platform::codec::put_u32_be(out, p->second);
    } else {
      const Bytes& text = std::get<LogPart::Text>(part.v).bytes;
      out.insert(out.end(), text.begin(), text.end());
      out.push_back(0);
    }
  }
  return out;
}

}  // namespace v016::store
