#include "v1/common/storage/share_revoke_task.h"

#include <cstdlib>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/registry/pickle/writer.h"

namespace v1::common::storage {

namespace pickle = v1::registry::pickle;

std::uint8_t shared_object_collection(SharedObjectType type) {
  switch (type) {
    case SharedObjectType::Mailbox: return 1;
    case SharedObjectType::Calendar: return 8;
    case SharedObjectType::AddressBook: return 10;
    case SharedObjectType::FileNode: return 12;
  }
  return 1;
}

void ShareRevokeCleanupTask::set_document_id(std::uint64_t) {
  std::abort();  // the task queue only sets document ids of document tasks
}

void ShareRevokeCleanupTask::encode(v1::store::Bytes& out) const {
  pickle::Writer w = pickle::Writer::for_value();
  pickle::write_varint(kShareRevokeCleanupVariant, w);
  const pickle::BodyMark body = pickle::open_body(w, 4, 0);
  pickle::write_varint(std::uint64_t(object_type_), w);
  pickle::write_varint(account_id_, w);
  pickle::write_varint(document_id_, w);
  pickle::write_varint(0, w);  // status: pending
  const pickle::BodyMark status = pickle::open_body(w, 2, 0);
  pickle::write_u64_le(created_at_, w);
  pickle::write_u64_le(due_, w);
  pickle::close_body(w, status);
  pickle::close_body(w, body);
  const std::vector<std::uint8_t> value = pickle::compress(w.take());
  out.insert(out.end(), value.begin(), value.end());
}

std::uint64_t share_revoke_task_id(std::uint32_t owner, SharedObjectType type, std::uint32_t document,
                                   std::uint64_t now) {
  std::vector<std::uint8_t> input;
  input.reserve(16);
  platform::codec::put_u64_be(input, std::uint64_t{owner} << 32 | document);
  platform::codec::put_u64_be(input, std::uint64_t{shared_object_collection(type)} << 56 | now / 300);
  return 0xC000000000000000ull | platform::hash::xxh3_64(input);
}

}  // namespace v1::common::storage
