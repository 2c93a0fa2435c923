#include "v1/groupware/index_items.h"

#include "platform/codec/fixed.h"
#include "v1/store/archive_access.h"
#include "v1/groupware/file_content_class.h"
#include "v1/types/archived_string.h"

namespace v1::groupware {
namespace {

namespace st = v1::common::storage;
using platform::codec::decode_fixed_le;

constexpr uint8_t kCalendarLog = 2;
constexpr uint8_t kAddressBookLog = 3;
constexpr uint8_t kEventLog = 2;
constexpr uint8_t kCardLog = 3;
constexpr uint8_t kNotificationLog = 8;
constexpr uint8_t kFileNodeLog = 4;
constexpr uint8_t kNotificationCollection = 13;

st::item::Acl acl_item(const std::vector<AclGrant>& grants) {
  st::item::Acl acl;
  acl.grants.reserve(grants.size());
  for (const AclGrant& g : grants) acl.grants.push_back(st::Grant{g.grants, g.account_id});
  return acl;
}

std::vector<IndexItem> container_items(const std::vector<AclGrant>& grants, uint64_t size, uint8_t log) {
  std::vector<IndexItem> items;
  items.reserve(3);
  items.emplace_back(acl_item(grants));
  items.emplace_back(st::item::Quota{static_cast<uint32_t>(size)});
  items.emplace_back(st::item::LogContainer{log});
  return items;
}

std::vector<IndexItem> node_items(const std::vector<AclGrant>& grants, uint64_t size, std::string_view name,
                                  const FileContent* file) {
  std::vector<IndexItem> items;
  items.reserve(6);
  items.emplace_back(acl_item(grants));
  items.emplace_back(st::item::LogItem{kFileNodeLog, std::nullopt});
  items.emplace_back(st::item::Quota{static_cast<uint32_t>(size)});
  if (file != nullptr) {
    const auto cls = FileContentClass::detect(
        name, file->media_type ? std::optional<std::string_view>(*file->media_type) : std::nullopt);
    items.emplace_back(st::item::SearchIndex{3, file_fingerprint(cls.value, file->blob_hash)});
    items.emplace_back(st::item::Blob{file->size, file->blob_hash});
  }
  return items;
}

}  // namespace

std::vector<IndexItem> calendar_index_items(const Calendar& calendar) {
  return container_items(calendar.acls, calendar_size(calendar), kCalendarLog);
}
std::vector<IndexItem> calendar_index_items(const ArchivedCalendar& calendar) {
  return container_items(calendar.acls(), calendar_size(calendar), kCalendarLog);
}
std::vector<IndexItem> address_book_index_items(const AddressBook& book) {
  return container_items(book.acls, address_book_size(book), kAddressBookLog);
}
std::vector<IndexItem> address_book_index_items(const ArchivedAddressBook& book) {
  return container_items(book.acls(), archived_entry_list_size(book), kAddressBookLog);
}

store::Result<std::vector<IndexItem>> calendar_event_index_items(ByteView archive) {
  constexpr std::size_t kRoot = store::archived_root::kCalendarEvent;
  const std::size_t root = archive.size() >= kRoot ? archive.size() - kRoot : 0;
  const auto text = archive.size() >= kRoot ? types::read_archived_string(archive, root + 8) : std::nullopt;
  if (!text || (text->first != root + 8 && text->first + text->second > root + 8)) {
    return std::unexpected(std::move(store::with_value(store::Error(trc::StoreEvent::DeserializeError), archive))
                               .details("Archive access failed")
                               .caused_by(TW_TRC_LOCATION)
                               .reason("calendar event record out of bounds"));
  }
  std::vector<IndexItem> items;
  items.reserve(5);
  items.emplace_back(st::item::SearchIndex{1, 0});
  items.emplace_back(st::item::Index{0, st::IndexValue::slice(archive.subspan(text->first, text->second))});
  items.emplace_back(st::item::Quota{decode_fixed_le<uint32_t>(archive.data() + root + 53)});
  items.emplace_back(st::item::LogItem{kEventLog, std::nullopt});
  items.emplace_back(st::item::Counter{8});
  return items;
}

std::vector<IndexItem> contact_card_index_items(uint32_t size) {
  std::vector<IndexItem> items;
  items.reserve(4);
  items.emplace_back(st::item::Index{1, st::IndexValue::none()});
  items.emplace_back(st::item::SearchIndex{2, 0});
  items.emplace_back(st::item::Quota{size});
  items.emplace_back(st::item::LogItem{kCardLog, std::nullopt});
  return items;
}

std::vector<IndexItem> notification_index_items(uint64_t number, uint32_t size) {
  std::vector<IndexItem> items;
  items.reserve(4);
  items.emplace_back(st::item::Quota{size});
  items.emplace_back(st::item::Index{0, st::IndexValue::u64(number)});
  items.emplace_back(st::item::LogItem{kNotificationLog, std::nullopt});
  items.emplace_back(st::item::Counter{9});
  return items;
}

uint64_t file_fingerprint(uint8_t content_class, const store::BlobHash& blob_hash) {
  return (uint64_t{content_class} << 56) ^ decode_fixed_le<uint64_t>(blob_hash.data());
}

std::vector<IndexItem> file_node_index_items(const FileNode& node) {
  return node_items(node.acls, file_node_size(node), node.name, std::get_if<FileContent>(&node.kind));
}

std::vector<IndexItem> file_node_index_items(const ArchivedFileNode& node) {
  std::optional<FileContent> file;
  if (node.kind_tag() == 1) {
    file.emplace();
    file->blob_hash = node.blob_hash();
    file->size = node.size();
    if (auto media = node.media_type()) file->media_type.emplace(*media);
  }
  return node_items(node.acls(), file_node_size(node), node.name(), file ? &*file : nullptr);
}

// --- notifications ----------------------------------------------------------------------------

store::Result<ArchivedNotification> ArchivedNotification::view(ByteView archive) {
  if (archive.size() < kRootSize) {
    return std::unexpected(std::move(store::with_value(store::Error(trc::StoreEvent::DeserializeError), archive))
                               .details("Archive access failed")
                               .caused_by(TW_TRC_LOCATION)
                               .reason("notification record out of bounds"));
  }
  return ArchivedNotification(archive.subspan(archive.size() - kRootSize));
}

uint64_t ArchivedNotification::number() const { return decode_fixed_le<uint64_t>(root_.data() + 30); }
uint32_t ArchivedNotification::size() const { return decode_fixed_le<uint32_t>(root_.data() + 46); }

void CalendarEventNotification::remove(const ArchivedNotification& stored, const store::AssertValue& expected,
                                       const QuotaContext& quota, uint32_t account_id, uint32_t document_id,
                                       store::WriteBatch& batch) {
  batch.with_account_id(account_id);
  batch.with_collection(kNotificationCollection);
  batch.with_document(document_id);
  const store::ValueClass record = store::Property{50};
  batch.emit_pending_for_key(record, true);
  batch.assert_value(record, expected);
  for (IndexItem& item : notification_index_items(stored.number(), stored.size())) {
    st::IndexBuilder::apply_item(batch, std::move(item), quota.changed_by, quota.tenant, false);
  }
  batch.clear(record);
  batch.clear(store::Property{1});
  if (batch.is_large()) batch.commit_point();
}

}  // namespace v1::groupware
