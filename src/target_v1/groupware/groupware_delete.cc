#include "target_v1/groupware/groupware_delete.h"

#include "target_v1/groupware/event_alarm_holders.h"

#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "v1/common/storage/index_builder.h"
#include "v1/common/storage/metadata.h"
#include "v1/common/storage/metadata/cleanup.h"
#include "v1/groupware/card_fingerprint.h"
#include "v1/groupware/card_index_items.h"
#include "v1/groupware/checked_archive_reader.h"
#include "v1/groupware/index_items.h"
#include "v1/groupware/schedule_tasks.h"
#include "v1/groupware/stored_objects.h"
#include "v1/groupware/stored_records.h"
#include "v1/store/archive_access.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {
namespace {

namespace gw = v1::groupware;
using v1::common::storage::IndexBuilder;
using v1::common::storage::IndexItem;
using v1::store::ByteView;

constexpr std::string_view kCalendarOpen = "crates/target-v1/src/groupware:752";
constexpr std::string_view kEventDataRead = "vendor/v1/crates/groupware/src/calendar/storage:740";
constexpr std::string_view kEventDataOpen = "vendor/v1/crates/groupware/src/calendar/storage:748";
constexpr std::string_view kAlarmStep = "vendor/v1/crates/groupware/src/calendar/storage:758";
constexpr std::string_view kCardRead = "vendor/v1/crates/groupware/src/contact/storage:507";

// Root offsets of the flag fields the removal reads.
constexpr std::size_t kCalendarFlagAt = 32;
constexpr std::size_t kAddressBookFlagAt = 24;
constexpr std::size_t kFileNodeFlagAt = 59;
constexpr std::size_t kEventFlagAt = 61;
constexpr std::size_t kCardFlagAt = 49;

v1::store::AssertValue::ArchiveForm delete_assert_form(const v1::store::Archive& stored) {
  switch (stored.form) {
    case 0:
      return v1::store::AssertValue::ArchiveForm::WithNumber;
    case 1:
      return v1::store::AssertValue::ArchiveForm::Plain;
    default:
      return v1::store::AssertValue::ArchiveForm::NoCheck;
  }
}

std::size_t root_size_of(model::Collection collection) {
  switch (collection) {
    case model::Collection::Calendar:
      return v1::store::archived_root::kCalendar;
    case model::Collection::CalendarEvent:
      return v1::store::archived_root::kCalendarEvent;
    case model::Collection::AddressBook:
      return v1::store::archived_root::kAddressBook;
    case model::Collection::ContactCard:
      return v1::store::archived_root::kContactCard;
    case model::Collection::FileNode:
      return v1::store::archived_root::kFileNode;
    default:
      return v1::store::archived_root::kCalendarEventNotification;
  }
}

std::expected<void, std::string> check_stored_record(model::Collection collection, ByteView payload) {
  auto reason = [](auto result) -> std::expected<void, std::string> {
    if (!result) return std::unexpected(result.error().to_string());
    return {};
  };
  switch (collection) {
    case model::Collection::Calendar:
      return reason(gw::ArchivedCalendar::view(payload));
    case model::Collection::AddressBook:
      return reason(gw::ArchivedAddressBook::view(payload));
    case model::Collection::FileNode:
      return reason(gw::ArchivedFileNode::view(payload));
    case model::Collection::CalendarEvent: {
      auto size = gw::stored_event_record_size(payload);
      if (!size) return std::unexpected(size.error());
      return {};
    }
    case model::Collection::ContactCard: {
      auto size = gw::stored_card_record_size(payload);
      if (!size) return std::unexpected(size.error());
      return {};
    }
    default: {
      auto size = gw::stored_notification_record_size(payload);
      if (!size) return std::unexpected(size.error());
      return {};
    }
  }
}

// R1: account and collection when they change, the document always.
void select_deleted(v1::store::WriteBatch& batch, uint32_t account_id, model::Collection collection,
                    uint32_t document_id) {
  batch.with_account_id(account_id);
  batch.with_collection(static_cast<uint8_t>(collection));
  batch.with_document(document_id);
}

// R2: the record must still be the version read.
void assert_deleted(v1::store::WriteBatch& batch, const v1::store::Archive& stored) {
  const v1::store::ValueClass record = v1::store::Property{50};
  batch.emit_pending_for_key(record, true);
  batch.assert_value(record, v1::store::AssertValue::archive_check(stored.check, delete_assert_form(stored)));
}

// R3.
void remove_items(v1::store::WriteBatch& batch, const writer::Principal& principal, std::vector<IndexItem> items) {
  for (IndexItem& item : items) IndexBuilder::apply_item(batch, std::move(item), principal.id, principal.tenant, false);
}

void emit_and_clear(v1::store::WriteBatch& batch, const v1::store::ValueClass& cls) {
  batch.emit_pending_for_key(cls, false);
  batch.clear(cls);
}

// R5.
void clear_metadata(v1::store::WriteBatch& batch, uint8_t bits) {
  if (bits != 0) emit_and_clear(batch, v1::common::storage::kMetadataClass);
}

// R6.
void cut_when_large(v1::store::WriteBatch& batch) {
  if (batch.is_large()) batch.commit_point();
}

model::Result<void> release_metadata(const v1::store::Store& store, const writer::Principal& principal,
                                     v1::store::WriteBatch& batch, uint32_t account_id,
                                     model::Collection collection, uint32_t document_id, uint8_t bits) {
  if (bits == 0) return {};
  auto released = v1::common::storage::metadata::stored::remove_stored_metadata(
      store, batch, account_id, static_cast<uint8_t>(collection), document_id, principal.tenant);
  if (!released) return std::unexpected(adapter_v1::from_v1_store(std::move(released.error())));
  return {};
}

model::Result<void> delete_container(const v1::store::Store& store, const writer::Principal& principal,
                                     v1::store::WriteBatch& batch, uint32_t account_id, uint32_t document_id,
                                     model::Collection collection, const v1::store::Archive& stored,
                                     const v1::store::ArchivedRef& opened) {
  const ByteView payload(opened.archive.payload);
  const std::size_t root = opened.root_offset;
  uint8_t bits = 0;
  std::vector<IndexItem> items;
  if (collection == model::Collection::Calendar) {
    bits = payload[root + kCalendarFlagAt] & 0x03;
    items = gw::calendar_index_items(*gw::ArchivedCalendar::view(payload));
  } else if (collection == model::Collection::AddressBook) {
    bits = payload[root + kAddressBookFlagAt] & 0x03;
    items = gw::address_book_index_items(*gw::ArchivedAddressBook::view(payload));
  } else {
    bits = container_metadata_bits(collection, platform::codec::decode_fixed_le<uint16_t>(
                                                   payload.data() + root + kFileNodeFlagAt));
    items = gw::file_node_index_items(*gw::ArchivedFileNode::view(payload));
  }
  TW_CHECK(release_metadata(store, principal, batch, account_id, collection, document_id, bits));
  select_deleted(batch, account_id, collection, document_id);
  assert_deleted(batch, stored);
  remove_items(batch, principal, std::move(items));
  batch.clear(v1::store::Property{50});
  clear_metadata(batch, bits);
  if (collection == model::Collection::FileNode) batch.push_log_value(254, v1::store::Bytes{});
  cut_when_large(batch);
  return {};
}

model::Result<void> delete_event(const v1::store::Store& store, const writer::Principal& principal,
                                 v1::store::WriteBatch& batch, uint32_t account_id, uint32_t document_id,
                                 const v1::store::Archive& stored, const v1::store::ArchivedRef& opened) {
  const ByteView payload(opened.archive.payload);
  const uint16_t flags = platform::codec::decode_fixed_le<uint16_t>(payload.data() + opened.root_offset + kEventFlagAt);
  if ((flags & 0x20) != 0) {
    auto data = store.get_archive(v1::store::ValueKey{account_id, static_cast<uint8_t>(model::Collection::CalendarEvent),
                                                      document_id, v1::store::Property{1}});
    if (!data) return std::unexpected(adapter_v1::from_v1_store(std::move(data.error()).caused_by(kEventDataRead)));
    std::vector<gw::calendar::schedule::TaskRef> holders{{gw::calendar::schedule::TaskRef::Kind::Owner, 0}};
    if (*data) {
      auto read = stored_alarm_holders(ByteView((*data)->payload), account_id);
      if (!read) {
        return std::unexpected(adapter_v1::from_v1_store(
            std::move(v1::store::with_value(v1::store::Error(v1::trc::StoreEvent::DataCorruption),
                                            ByteView((*data)->payload)))
                .caused_by(kEventDataOpen)));
      }
      holders = std::move(*read);
    }
    gw::calendar::schedule::PendingTasks pending;
    auto withdrawn = gw::calendar::schedule::step(holders, batch, pending, account_id, document_id, store);
    if (!withdrawn) return std::unexpected(adapter_v1::from_v1_store(std::move(withdrawn.error()).caused_by(kAlarmStep)));
  }
  const uint8_t bits = container_metadata_bits(model::Collection::CalendarEvent, flags);
  TW_CHECK(release_metadata(store, principal, batch, account_id, model::Collection::CalendarEvent, document_id, bits));
  auto items = gw::calendar_event_index_items(payload);
  if (!items) return std::unexpected(adapter_v1::from_v1_store(std::move(items.error())));
  select_deleted(batch, account_id, model::Collection::CalendarEvent, document_id);
  assert_deleted(batch, stored);
  remove_items(batch, principal, std::move(*items));
  emit_and_clear(batch, v1::store::Property{50});
  emit_and_clear(batch, v1::store::Property{1});
  clear_metadata(batch, bits);
  return {};
}

model::Result<void> delete_card(const v1::store::Store& store, const writer::Principal& principal,
                                v1::store::WriteBatch& batch, uint32_t account_id, uint32_t document_id,
                                const v1::store::Archive& stored, const v1::store::ArchivedRef& opened) {
  auto card = store.get_archive(v1::store::ValueKey{account_id, static_cast<uint8_t>(model::Collection::ContactCard),
                                                    document_id, v1::store::Property{2}});
  if (!card) return std::unexpected(adapter_v1::from_v1_store(std::move(card.error()).caused_by(kCardRead)));
  const ByteView payload(opened.archive.payload);
  const uint16_t flags = platform::codec::decode_fixed_le<uint16_t>(payload.data() + opened.root_offset + kCardFlagAt);
  const uint8_t bits = container_metadata_bits(model::Collection::ContactCard, flags);
  TW_CHECK(release_metadata(store, principal, batch, account_id, model::Collection::ContactCard, document_id, bits));
  select_deleted(batch, account_id, model::Collection::ContactCard, document_id);
  const uint32_t size = gw::stored_card_record_size(payload).value_or(0);
  std::vector<IndexItem> items;
  if (*card) {
    auto entries = gw::contact::storage::read_archived(std::move(**card));
    if (!entries) return std::unexpected(adapter_v1::from_v1_store(std::move(entries.error())));
    items = gw::stored_card_index_items(size, *entries);
  } else {
    items = gw::contact_card_index_items(size);
  }
  assert_deleted(batch, stored);
  remove_items(batch, principal, std::move(items));
  emit_and_clear(batch, v1::store::Property{50});
  emit_and_clear(batch, v1::store::Property{2});
  clear_metadata(batch, bits);
  cut_when_large(batch);
  return {};
}

}  // namespace

uint8_t container_metadata_bits(model::Collection collection, uint16_t flags) {
  switch (collection) {
    case model::Collection::CalendarEvent:
      return static_cast<uint8_t>(((flags & 0x400) != 0 ? 0x1 : 0) | ((flags & 0x10) != 0 ? 0x2 : 0));
    case model::Collection::FileNode:
      return static_cast<uint8_t>((flags & 0x1) | ((flags & 0x6) != 0 ? 0x2 : 0));
    case model::Collection::CalendarEventNotification:
      return 0;
    default:
      return static_cast<uint8_t>(flags & 0x03);
  }
}

model::Result<void> append_object_removal(const v1::store::Store& store, const writer::Principal& principal,
                                          v1::store::WriteBatch& batch, uint32_t account_id,
                                          uint32_t document_id, model::Collection collection,
                                          v1::store::Archive stored) {
  const auto number = static_cast<uint8_t>(collection);
  if (number < 8 || number > 13) return {};
  const v1::store::Archive kept = stored;
  auto opened = v1::store::access(std::move(stored), root_size_of(collection),
                                  [collection](ByteView payload) { return check_stored_record(collection, payload); });
  if (!opened) {
    auto error = std::move(opened.error());
    if (collection == model::Collection::Calendar) error = std::move(error).caused_by(kCalendarOpen);
    return std::unexpected(adapter_v1::from_v1_store(std::move(error)));
  }
  switch (collection) {
    case model::Collection::CalendarEvent:
      return delete_event(store, principal, batch, account_id, document_id, kept, *opened);
    case model::Collection::ContactCard:
      return delete_card(store, principal, batch, account_id, document_id, kept, *opened);
    case model::Collection::CalendarEventNotification: {
      auto view = gw::ArchivedNotification::view(ByteView(opened->archive.payload));
      if (!view) return std::unexpected(adapter_v1::from_v1_store(std::move(view.error())));
      select_deleted(batch, account_id, collection, document_id);
      assert_deleted(batch, kept);
      remove_items(batch, principal, gw::notification_index_items(view->number(), view->size()));
      batch.clear(v1::store::Property{50});
      batch.clear(v1::store::Property{1});
      cut_when_large(batch);
      return {};
    }
    default:
      return delete_container(store, principal, batch, account_id, document_id, collection, kept, *opened);
  }
}

model::Result<void> delete_object(writer::WriteContext& context, writer::ObjectWriteBatch& batch,
                                  model::Collection collection, uint32_t document_id,
                                  const v1::store::Archive& stored) {
  return append_object_removal(context.store, context.principal, batch.batch, context.account_id, document_id,
                               collection, stored);
}

}  // namespace target_v1::groupware
