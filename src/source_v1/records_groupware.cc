#include "source_v1/records_groupware.h"

#include <cstdlib>

#include "generic/calendar/duration.h"
#include "generic/store/archive_validator.h"
#include "adapter_v1/store_error.h"
#include "platform/try.h"
#include "source_v1/record_fields.h"
#include "v1/groupware/card_archive.h"
#include "v1/groupware/card_fingerprint.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/tz.h"
#include "v1/registry/canonical.h"
#include "v1/store/archive_checks.h"
#include "v1/store/stored_object_checks.h"

namespace source_v1::records {
namespace {

constexpr uint16_t kFixedOffsetZone = 0x8000;
constexpr uint16_t kFixedOffsetLimit = 2881;

model::Error groupware_account_error(const generic::registry::CanonicalError& e) {
  return model::Error(model::ErrorClass::Account, e.message());
}

std::vector<Grant> read_grants(RecordFields& f, std::size_t at) {
  std::vector<Grant> out;
  for (std::size_t pos : f.list(at, 12)) {
    RecordFields g = f.at(pos);
    out.emplace_back(g.fixed<uint64_t>(4), g.fixed<uint32_t>(0));
  }
  return out;
}

Timestamps read_timestamps(RecordFields& f, std::size_t at) {
  return Timestamps{f.fixed<uint64_t>(at), f.fixed<uint64_t>(at + 8)};
}

// The names of an event or card record: (container id, name) pairs.
std::vector<ResourceName> read_resource_names(RecordFields& f) {
  std::vector<ResourceName> out;
  for (std::size_t at : f.list(0, 12)) {
    RecordFields n = f.at(at);
    std::string name = n.text(0);
    out.emplace_back(n.fixed<uint32_t>(8), std::move(name));
  }
  return out;
}

// Opens a record's root through its collection's stored-object check.
model::Result<v1::store::ArchivedRef> open_groupware_root(model::Collection collection, const RecordInput& input) {
  const auto check = v1::store::stored_object_check(static_cast<uint8_t>(collection));
  auto opened = open_record(input.value, check->root_size, check->validate);
  if (!opened) return std::unexpected(adapter_v1::from_v1_trc(std::move(opened.error())));
  return std::move(*opened);
}

model::Result<std::optional<dead::DeadProperties>> read_record_dead_properties(RecordContext& context,
                                                                              uint32_t document_id, uint8_t flags,
                                                                              bool keep_display_name,
                                                                              std::vector<model::ReportItem>& items) {
  if ((flags & 0x02) == 0) return std::optional<dead::DeadProperties>(dead::DeadProperties{});
  if (context.store == nullptr) {
    return std::unexpected(model::Error::fatal("the v1 record decoder has no store to read dead properties"));
  }
  return dead::dead_properties(*context.store, context.account_id, context.collection, document_id, flags,
                               keep_display_name, items);
}

// The custom zone at `at` (a component list) as iCalendar text: the list and
// everything it refers to lie before the end of the field.
std::optional<std::string> custom_zone_text(v1::store::ByteView payload, std::size_t at) {
  if (at + 8 > payload.size()) return std::nullopt;
  auto calendar = v1::quillet::read_archived_icalendar(payload.first(at + 8));
  if (!calendar) return std::nullopt;
  auto text = calendar->to_text();
  if (!text) return std::nullopt;
  return std::move(*text);
}

model::Result<CalendarPreference> read_calendar_preference(RecordFields p, v1::store::ByteView payload,
                                                           std::size_t position, bool& ok) {
  CalendarPreference out;
  out.account_id = p.fixed<uint32_t>(0);
  out.name = p.text(4);
  out.description = p.optional_text(12);
  out.sort_order = p.fixed<uint32_t>(21);
  out.color = p.optional_text(25);
  out.flags = p.fixed<uint16_t>(34);
  switch (p.u8(36)) {
    case 0: {
      TW_TRY(auto name, time_zone_name(p.fixed<uint16_t>(37)));
      out.time_zone = std::move(name);
      break;
    }
    case 1: {
      auto text = custom_zone_text(payload, position + 37);
      if (!text) {
        ok = false;
        break;
      }
      out.custom_time_zone = std::move(*text);
      break;
    }
    default: break;
  }
  for (std::size_t at : p.list(45, 31)) {
    RecordFields a = p.at(at);
    DefaultAlert alert;
    alert.text = a.text(0);
    generic::calendar::ICalendarDuration d;
    d.neg = a.u8(8) != 0;
    d.weeks = a.fixed<uint32_t>(9);
    d.days = a.fixed<uint32_t>(13);
    d.hours = a.fixed<uint32_t>(17);
    d.minutes = a.fixed<uint32_t>(21);
    d.seconds = a.fixed<uint32_t>(25);
    alert.duration = d.text();
    alert.number = a.fixed<uint16_t>(29);
    out.default_alerts.push_back(std::move(alert));
  }
  return out;
}

model::Result<std::optional<model::SourceObject>> decode_calendar_record(RecordContext& context,
                                                                        const RecordInput& input,
                                                                        std::vector<model::ReportItem>& items) {
  TW_TRY(auto opened, open_groupware_root(model::Collection::Calendar, input));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  CalendarRecord m;
  m.document_id = input.document_id;
  m.name = f.text(0);
  for (std::size_t at : f.list(8, 53)) {
    TW_TRY(auto preference, read_calendar_preference(f.at(at), payload, at, ok));
    m.preferences.push_back(std::move(preference));
  }
  m.acls = read_grants(f, 16);
  m.supported_components = f.fixed<uint64_t>(24);
  const uint8_t flags = f.u8(32) & 0x03;
  m.timestamps = read_timestamps(f, 33);
  if (!ok) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(payload)));
  TW_TRY(auto dead, read_record_dead_properties(context, input.document_id, flags, true, items));
  if (!dead) return std::optional<model::SourceObject>{};
  m.dead_properties = std::move(dead->events);
  return std::optional<model::SourceObject>(model::SourceObject(input.document_id, false, std::move(m)));
}

model::Result<std::optional<model::SourceObject>> decode_address_book_record(RecordContext& context,
                                                                            const RecordInput& input,
                                                                            std::vector<model::ReportItem>& items) {
  TW_TRY(auto opened, open_groupware_root(model::Collection::AddressBook, input));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  AddressBookRecord m;
  m.document_id = input.document_id;
  m.name = f.text(0);
  for (std::size_t at : f.list(8, 25)) {
    RecordFields p = f.at(at);
    AddressBookPreference preference;
    preference.account_id = p.fixed<uint32_t>(0);
    preference.name = p.text(4);
    preference.description = p.optional_text(12);
    preference.sort_order = p.fixed<uint32_t>(21);
    m.preferences.push_back(std::move(preference));
  }
  for (std::size_t at : f.list(16, 4)) m.subscribers.push_back(f.at(at).fixed<uint32_t>(0));
  const uint8_t flags = f.u8(24) & 0x03;
  m.acls = read_grants(f, 25);
  m.timestamps = read_timestamps(f, 33);
  if (!ok) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(payload)));
  TW_TRY(auto dead, read_record_dead_properties(context, input.document_id, flags, true, items));
  if (!dead) return std::optional<model::SourceObject>{};
  m.dead_properties = std::move(dead->events);
  return std::optional<model::SourceObject>(model::SourceObject(input.document_id, false, std::move(m)));
}

model::Result<std::optional<model::SourceObject>> decode_file_node_record(RecordContext& context,
                                                                         const RecordInput& input,
                                                                         std::vector<model::ReportItem>& items) {
  TW_TRY(auto opened, open_groupware_root(model::Collection::FileNode, input));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  FileNodeRecord m;
  m.document_id = input.document_id;
  const uint32_t parent = f.fixed<uint32_t>(0);
  if (parent != 0) m.parent = parent - 1;
  m.name = f.text(4);
  switch (f.u8(12)) {
    case 0: break;
    case 1: {
      StoredFile file;
      for (std::size_t i = 0; i < file.blob_hash.size(); ++i) file.blob_hash[i] = f.u8(13 + i);
      file.size = f.fixed<uint32_t>(45);
      file.media_type = f.optional_text(49);
      file.flag = f.u8(58);
      m.file = std::move(file);
      break;
    }
    default:
      return std::unexpected(groupware_account_error(v1::registry::json::no_v016_equivalent("file system symlink")));
  }
  const uint16_t dav_flags = f.fixed<uint16_t>(59);
  m.timestamps = read_timestamps(f, 65);
  m.acls = read_grants(f, 105);
  if (!ok) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(payload)));
  const uint8_t reader_flags = (dav_flags & 0x06) != 0 ? 0x02 : 0x00;
  TW_TRY(auto dead, read_record_dead_properties(context, input.document_id, reader_flags, false, items));
  if (!dead) return std::optional<model::SourceObject>{};
  m.dead_properties = std::move(dead->events);
  m.display_name = std::move(dead->display_name);

  model::SourceObject object(input.document_id, m.file.has_value());
  object.parent_id = m.parent;
  if (m.file) {
    object.blob = m.file->blob_hash;
    object.blob_size = m.file->size;
  }
  object.value = std::move(m);
  return std::optional<model::SourceObject>(std::move(object));
}

// The iCalendar text of the archived calendar whose component list is the
// 8-byte field at `field`; none when it cannot be read.
std::optional<std::string> archived_calendar_text(v1::store::ByteView payload, std::size_t field) {
  if (field > payload.size() || payload.size() - field < 8) return std::nullopt;
  auto calendar = v1::quillet::read_archived_icalendar(payload.first(field + 8));
  if (!calendar) return std::nullopt;
  auto text = calendar->to_text();
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::expected<void, std::string> validate_event_data_payload(v1::store::ByteView payload) {
  generic::store::ArchiveValidator v(payload);
  std::size_t r = 0;
  if (v.root(v1::store::archived_root::kGroupwareRecord, 1, r)) v1::store::check_v1_component_list(v, r);
  if (!v.ok()) return std::unexpected(std::string("failed without error information"));
  return {};
}

constexpr std::size_t kNotificationDataRoot = 27;

std::expected<void, std::string> validate_notification_data_payload(v1::store::ByteView payload) {
  generic::store::ArchiveValidator v(payload);
  std::size_t r = 0;
  if (v.root(kNotificationDataRoot, 1, r)) {
    v.tag(r, 1);
    if (v.ok() && v.u8(r) == 1) {
      v1::store::check_v1_component_list(v, r + 1);
      if (v.optional(r + 9)) v1::store::check_v1_component_list(v, r + 10);
      if (v.optional(r + 18)) v1::store::check_v1_component_list(v, r + 19);
    } else if (v.ok()) {
      if (v.optional(r + 1)) v1::store::check_v1_component_list(v, r + 2);
      if (v.optional(r + 10)) v1::store::check_v1_component_list(v, r + 11);
    }
  }
  if (!v.ok()) return std::unexpected(std::string("failed without error information"));
  return {};
}

std::optional<uint32_t> optional_u32(RecordFields& f, std::size_t at) {
  if (f.u8(at) == 0) return std::nullopt;
  return f.fixed<uint32_t>(at + 1);
}

model::Result<std::optional<model::SourceObject>> decode_calendar_event_record(
    RecordContext& context, const RecordInput& input, std::vector<model::ReportItem>& items) {
  TW_TRY(auto second, take_second_value(context, input.document_id));
  if (!second) return std::optional<model::SourceObject>{};
  TW_TRY(auto opened, open_groupware_root(model::Collection::CalendarEvent, input));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  CalendarEventRecord m;
  m.document_id = input.document_id;
  m.hrefs = read_resource_names(f);
  m.display_name = f.optional_text(16);
  m.timestamps = read_timestamps(f, 37);
  m.size = f.fixed<uint32_t>(53);
  m.flags = f.fixed<uint16_t>(61);
  m.schedule_tag = optional_u32(f, 63);
  if (!ok) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(payload)));

  auto data = open_record(*second, v1::store::archived_root::kGroupwareRecord, validate_event_data_payload);
  if (!data) return std::unexpected(adapter_v1::from_v1_trc(std::move(data.error())));
  const v1::store::ByteView data_payload(data->archive.payload);
  auto text = archived_calendar_text(data_payload, data->root_offset);
  if (!text) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(data_payload)));
  m.icalendar = std::move(*text);

  const uint8_t reader_flags =
      static_cast<uint8_t>(((m.flags >> 10) & 0x01) | (((m.flags >> 4) & 0x01) << 1));
  TW_TRY(auto dead, read_record_dead_properties(context, input.document_id, reader_flags, true, items));
  if (!dead) return std::optional<model::SourceObject>{};
  m.dead_properties = std::move(dead->events);
  model::SourceObject object(input.document_id, false);
  object.field_lengths = {m.icalendar.size(), 0};
  object.value = std::move(m);
  return std::optional<model::SourceObject>(std::move(object));
}

model::Result<std::optional<model::SourceObject>> decode_notification_record(RecordContext& context,
                                                                            const RecordInput& input) {
  TW_TRY(auto second, take_second_value(context, input.document_id));
  if (!second) return std::optional<model::SourceObject>{};
  TW_TRY(auto opened, open_groupware_root(model::Collection::CalendarEventNotification, input));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  CalendarEventNotificationRecord m;
  m.document_id = input.document_id;
  m.event_id = optional_u32(f, 0);
  if (f.u8(5) == 0) {
    m.changed_by = f.fixed<uint32_t>(6);
  } else {
    m.changed_by = f.text(6);
  }
  m.timestamps = read_timestamps(f, 30);
  m.number = f.fixed<uint32_t>(46);
  m.flags = f.fixed<uint16_t>(54);
  if (!ok) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(payload)));

  auto data = open_record(*second, kNotificationDataRoot, validate_notification_data_payload);
  if (!data) return std::unexpected(adapter_v1::from_v1_trc(std::move(data.error())));
  const v1::store::ByteView data_payload(data->archive.payload);
  const std::size_t r = data->root_offset;
  if (data_payload[r] == 0) {
    return std::unexpected(
        groupware_account_error(v1::registry::json::no_v016_equivalent("direct calendar notification")));
  }
  auto text = archived_calendar_text(data_payload, r + 1);
  if (!text) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(data_payload)));
  m.icalendar = std::move(*text);
  model::SourceObject object(input.document_id, false);
  object.field_lengths = {m.icalendar.size(), 0};
  object.value = std::move(m);
  return std::optional<model::SourceObject>(std::move(object));
}

model::Result<std::optional<model::SourceObject>> decode_contact_card_record(RecordContext& context,
                                                                            const RecordInput& input,
                                                                            std::vector<model::ReportItem>& items) {
  TW_TRY(auto second, take_second_value(context, input.document_id));
  if (!second) return std::optional<model::SourceObject>{};
  TW_TRY(auto opened, open_groupware_root(model::Collection::ContactCard, input));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  ContactCardRecord m;
  m.document_id = input.document_id;
  m.hrefs = read_resource_names(f);
  m.display_name = f.optional_text(16);
  m.timestamps = read_timestamps(f, 25);
  m.size = f.fixed<uint32_t>(41);
  const uint16_t flags = f.fixed<uint16_t>(49);
  if (!ok) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(payload)));

  auto data = open_record(*second, v1::types::kArchivedStringSize, v1::groupware::contact::storage::check_card_payload);
  if (!data) return std::unexpected(adapter_v1::from_v1_trc(std::move(data.error())));
  const v1::store::ByteView data_payload(data->archive.payload);
  auto card = v1::groupware::read_card_archive(data_payload, data->root_offset);
  if (!card) return std::unexpected(adapter_v1::from_v1_trc(record_copy_error(data_payload)));
  auto text = card->to_text(card->version().value_or(v1::quillet::VCardVersion::V4_0));
  if (!text) return std::unexpected(groupware_account_error(v1::registry::json::vcard_not_written()));
  m.vcard = std::move(*text);

  const uint8_t reader_flags = static_cast<uint8_t>(((flags & 0x01) << 1) | ((flags >> 1) & 0x01));
  TW_TRY(auto dead, read_record_dead_properties(context, input.document_id, reader_flags, true, items));
  if (!dead) return std::optional<model::SourceObject>{};
  m.dead_properties = std::move(dead->events);
  model::SourceObject object(input.document_id, false);
  object.field_lengths = {m.vcard.size(), 0};
  object.value = std::move(m);
  return std::optional<model::SourceObject>(std::move(object));
}

}  // namespace

model::Result<std::string> time_zone_name(uint16_t code) {
  if ((code & kFixedOffsetZone) == 0) {
    if (code >= v1::quillet::kZoneCount) {
      return std::unexpected(groupware_account_error(v1::registry::json::unknown_time_zone_id(code)));
    }
    if (code == v1::quillet::kUtcZone) return std::string("Etc/UTC");
    return std::string(v1::quillet::kZoneNames[code]);
  }
  const uint16_t minutes = code & 0x7FFF;
  if (minutes == 0 || minutes >= kFixedOffsetLimit) {
    return std::unexpected(groupware_account_error(v1::registry::json::unknown_time_zone_id(code)));
  }
  const int32_t seconds = int32_t{minutes} * 60 - 86400;
  if (std::abs(seconds) < 3600) return std::string("Etc/UTC");
  return "Etc/GMT" + std::string(seconds > 0 ? "-" : "+") + std::to_string(std::abs(seconds) / 3600);
}

model::Result<std::optional<model::SourceObject>> decode_groupware_record(RecordContext& context,
                                                                         const RecordInput& input,
                                                                         std::vector<model::ReportItem>& items) {
  switch (context.collection) {
    case model::Collection::Calendar: return decode_calendar_record(context, input, items);
    case model::Collection::AddressBook: return decode_address_book_record(context, input, items);
    case model::Collection::FileNode: return decode_file_node_record(context, input, items);
    case model::Collection::CalendarEvent: return decode_calendar_event_record(context, input, items);
    case model::Collection::CalendarEventNotification: return decode_notification_record(context, input);
    case model::Collection::ContactCard: return decode_contact_card_record(context, input, items);
    default:
      return std::unexpected(model::Error::not_yet_available(
          "decoding v1 " + std::string(model::collection_name(context.collection)) + " records", "source"));
  }
}

}  // namespace source_v1::records
