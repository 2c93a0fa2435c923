// Index items of stored groupware objects (for the index builder,
// v1/common/storage/index_builder.h) and the removal of a stored calendar
// event notification.
//
//   calendar      Acl(grants) Quota(counted size) LogContainer(2)
//   address book  Acl(grants) Quota(counted size) LogContainer(3)
//   event         SearchIndex(1, 0) Index(0, text at root+8) Quota(u32 at root+53)
//                 LogItem(2) Counter(8)
//   contact card  Index(1, none) SearchIndex(2, 0) Quota(size) LogItem(3)
//   notification  Quota(size) Index(0, number as u64be) LogItem(8) Counter(9)
//   file node     Acl(grants) LogItem(4) Quota(counted size)
//                 [files: SearchIndex(3, fingerprint) Blob(size, blob hash)]
// A file's fingerprint is its content class in the top byte, exclusive-or
// the first eight bytes of its blob hash read little-endian. A card's items
// built from its content (address and fingerprint) are in card_index_items.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "v1/common/storage/index_builder.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/assert_value.h"

namespace v1::groupware {

using v1::common::storage::IndexItem;

std::vector<IndexItem> calendar_index_items(const Calendar& calendar);
std::vector<IndexItem> calendar_index_items(const ArchivedCalendar& calendar);
std::vector<IndexItem> address_book_index_items(const AddressBook& book);
std::vector<IndexItem> address_book_index_items(const ArchivedAddressBook& book);

// A stored event record read in place (its 68-byte root last). Fails with
// "store.deserialize-error" when the archive is shorter than the root or the
// text at root+8 lies outside. The text of the second item is borrowed from
// the archive.
store::Result<std::vector<IndexItem>> calendar_event_index_items(ByteView archive);

std::vector<IndexItem> contact_card_index_items(uint32_t size);
std::vector<IndexItem> notification_index_items(uint64_t number, uint32_t size);

uint64_t file_fingerprint(uint8_t content_class, const store::BlobHash& blob_hash);
std::vector<IndexItem> file_node_index_items(const FileNode& node);
std::vector<IndexItem> file_node_index_items(const ArchivedFileNode& node);

// The account's principal values every index item is applied with.
struct QuotaContext {
  uint32_t changed_by = v1::common::storage::kNobody;
  std::optional<uint32_t> tenant;
};

// A stored notification record (its 56-byte root last): the number at
// offset 30 and the size at offset 46 of the root.
class ArchivedNotification {
 public:
  static constexpr std::size_t kRootSize = 56;
  static store::Result<ArchivedNotification> view(ByteView archive);
  uint64_t number() const;
  uint32_t size() const;

 private:
  explicit ArchivedNotification(ByteView root) : root_(root) {}
  ByteView root_;
};

struct CalendarEventNotification {
  // Appends the removal of one stored notification: selectors (account,
  // collection 13, document), the assertion that the stored record is still
  // `expected`, its index items removed, its record and data cleared; then
  // closes the chunk when the batch grew past its limits.
  static void remove(const ArchivedNotification& stored, const store::AssertValue& expected,
                     const QuotaContext& quota, uint32_t account_id, uint32_t document_id, store::WriteBatch& batch);
};

}  // namespace v1::groupware
