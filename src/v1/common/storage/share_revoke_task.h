// The background task that removes per-user data left behind when a share is
// revoked, queued in the store's task queue as a registry task of the variant
// "ShareRevokeCleanup" (variant 15). Stored form (registry value codec):
//
//   value  := 0x00 0x1F body
//   body   := length:varint2 0x09 0x01 object_type:enum account_id:varint
//             document_id:varint status
//   status := 0x01 (pending) length:varint2 0x05 0x01 created_at:u64le due:u64le
//
// Revocations of one object within one five-minute bucket get one task id,
// so a burst of revocations queues the cleanup once.
#pragma once

#include <cstdint>
#include <memory>

#include "v1/store/scheduled_task.h"

namespace v1::common::storage {

// The kind of object a share covers, in its stored order.
enum class SharedObjectType : std::uint8_t { Mailbox = 0, Calendar = 1, AddressBook = 2, FileNode = 3 };

// The collection of a shared object type: 1, 8, 10, 12.
std::uint8_t shared_object_collection(SharedObjectType type);

inline constexpr std::uint8_t kShareRevokeCleanupVariant = 15;

class ShareRevokeCleanupTask final : public v1::store::SchedulableTask {
 public:
  ShareRevokeCleanupTask(std::uint32_t account_id, std::uint32_t document_id, SharedObjectType object_type,
                         std::uint64_t created_at, std::uint64_t due)
      : account_id_(account_id), document_id_(document_id), object_type_(object_type),
        created_at_(created_at), due_(due) {}

  std::uint8_t kind() const override { return kShareRevokeCleanupVariant; }
  // Pending, with its due time.
  v1::store::TaskSchedule schedule() const override { return {0, due_}; }
  // Not a document task: never called.
  void set_document_id(std::uint64_t document_id) override;
  void encode(v1::store::Bytes& out) const override;
  std::size_t size_hint() const override { return 64; }
  std::unique_ptr<v1::store::SchedulableTask> clone() const override {
    return std::make_unique<ShareRevokeCleanupTask>(*this);
  }

 private:
  std::uint32_t account_id_;
  std::uint32_t document_id_;
  SharedObjectType object_type_;
  std::uint64_t created_at_;
  std::uint64_t due_;
};

// The task id of a cleanup of (owner, document) of `type` in the five-minute
// bucket of `now` (seconds since the epoch):
//   0xC000000000000000 | xxh3_64(be64(owner << 32 | document) ++
//                                be64(collection << 56 | now / 300))
std::uint64_t share_revoke_task_id(std::uint32_t owner, SharedObjectType type, std::uint32_t document,
                                   std::uint64_t now);

}  // namespace v1::common::storage
