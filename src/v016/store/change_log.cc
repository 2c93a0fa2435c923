#include "v016/store/change_log.h"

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
