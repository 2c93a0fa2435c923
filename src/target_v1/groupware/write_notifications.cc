// The calendar event notification writer, one object batch per call; per
// notification:
//   parse the message (not an iCalendar object: a failed object, skipped)
//   the event copy: the stored event's calendar when the notification names
//     an event and asks for it (flag 2, or a REPLY or CANCEL message), else
//     the message without METHOD (none when it mixes component kinds)
//   the stored data and record (write_notification_record.h), insert or
//     update its four index items, set both values, weight 2 x text length
#include <fmt/format.h>

#include "model/records/v016/groupware.h"
#include "adapter_v1/store_error.h"
#include "platform/hash/xxh3.h"
#include "platform/try.h"
#include "target_v1/groupware/groupware_stored_value.h"
#include "target_v1/groupware/write_existing_pair.h"
#include "target_v1/groupware/write_notification_record.h"
#include "target_v1/write_context.h"
#include "target_v1/writer/write_decoded.h"
#include "v1/groupware/index_items.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/store/archive_access.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {
namespace {

namespace records = model::records::v016;
using v1::quillet::ICalendar;
using v1::quillet::ICalendarComponentType;
using v1::quillet::ICalendarProperty;

constexpr std::string_view kRecordOpen = "crates/target-v1/src/groupware:893";
constexpr std::string_view kDataOpen = "crates/target-v1/src/groupware:899";
constexpr uint16_t kLookUpEvent = 0x2;
// The event data's root: its component list first (48 bytes).
constexpr std::size_t kEventDataRootSize = 48;

bool asks_for_event(const ICalendar& message, uint16_t flags) {
  if ((flags & kLookUpEvent) != 0) return true;
  if (message.components.empty()) return false;
  for (const auto& entry : message.components.front().entries) {
    if (entry.name.member() != ICalendarProperty::kMethod) continue;
    if (entry.values.empty()) return false;
    const auto* method = std::get_if<v1::quillet::ICalendarMethod>(&entry.values.front().value);
    return method != nullptr &&
           (*method == v1::quillet::ICalendarMethod::Reply || *method == v1::quillet::ICalendarMethod::Cancel);
  }
  return false;
}

// The message without METHOD in its VCALENDAR components; none when it
// holds more than one of the kinds VEVENT, VTODO, VJOURNAL and VFREEBUSY.
std::optional<ICalendar> message_copy(const ICalendar& message) {
  ICalendar copy = message;
  uint8_t kinds = 0;
  for (auto& component : copy.components) {
    const uint8_t type = component.component_type.is_other() ? 0xFF : component.component_type.id;
    if (type == ICalendarComponentType::kVcalendar) {
      std::erase_if(component.entries, [](const auto& e) { return e.name.member() == ICalendarProperty::kMethod; });
    } else if (type >= ICalendarComponentType::kVevent && type <= ICalendarComponentType::kVfreebusy) {
      kinds |= static_cast<uint8_t>(1u << type);
    }
  }
  if ((kinds & (kinds - 1)) != 0) return std::nullopt;
  return copy;
}

// The calendar of the stored event `event_id`; none when no event data is
// stored.
model::Result<std::optional<ICalendar>> stored_event_calendar(const writer::WriteContext& context, uint32_t event_id) {
  auto read = context.store.get_archive(v1::store::ValueKey{
      context.account_id, static_cast<uint8_t>(model::Collection::CalendarEvent), event_id, v1::store::Property{1}});
  if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
  if (!*read) return std::optional<ICalendar>();
  const v1::store::Bytes& payload = (*read)->payload;
  std::optional<ICalendar> calendar;
  if (payload.size() >= kEventDataRootSize) {
    const std::size_t components_end = payload.size() - kEventDataRootSize + 8;
    calendar = v1::quillet::read_archived_icalendar(std::span<const uint8_t>(payload.data(), components_end));
  }
  if (!calendar) {
    return std::unexpected(adapter_v1::from_v1_store(
        std::move(v1::store::with_value(v1::store::Error(v1::trc::StoreEvent::DataCorruption), payload))
            .caused_by(TW_TRC_LOCATION)));
  }
  return calendar;
}

std::expected<void, std::string> check_notification_record(v1::store::ByteView payload) {
  auto view = v1::groupware::ArchivedNotification::view(payload);
  if (!view) return std::unexpected(view.error().to_string());
  return {};
}

model::Result<void> write_one_notification(writer::WriteContext& context, writer::ObjectWriteBatch& batch,
                                           const records::CalendarEventNotification& source, uint32_t id) {
  v1::quillet::Parser parser(source.icalendar);
  v1::quillet::Entry entry = parser.entry();
  auto* message = std::get_if<ICalendar>(&entry.value);
  if (message == nullptr) {
    context.items.push_back(writer::report_item(model::Collection::CalendarEventNotification, id,
                                                "the scheduling message does not parse in v1",
                                                model::ReportCategory::Failed, model::Severity::Error));
    return {};
  }
  const std::optional<uint32_t> event_id = source.flag ? std::optional<uint32_t>(source.event_id) : std::nullopt;
  std::optional<ICalendar> event;
  bool found = false;
  if (event_id && asks_for_event(*message, source.number16)) {
    TW_TRY(auto stored, stored_event_calendar(context, *event_id));
    if (stored) {
      event = std::move(*stored);
      found = true;
    }
  }
  if (!found) event = message_copy(*message);

  TW_TRY(auto existing, read_existing_pair(context, model::Collection::CalendarEventNotification, id, 1));

  auto archived = archive_notification_data(*message, event);
  if (!archived) {
    return std::unexpected(adapter_v1::from_v1_store(
        v1::store::Error(v1::trc::StoreEvent::DeserializeError).caused_by(TW_TRC_LOCATION).reason(archived.error())));
  }
  auto data = wrap_stored_data(std::move(*archived), kNotificationDictionary);
  if (!data) return std::unexpected(adapter_v1::from_v1_store(std::move(data.error())));

  NotificationRecord record;
  record.event_id = event_id;
  record.changed_by = source.changed_by;
  record.first = source.timestamps.created;
  record.second = source.timestamps.modified;
  record.text_size = notification_text_size(*message, event);
  record.flags = source.number16;
  record.change_hash = record.field_hash() ^ static_cast<uint32_t>(platform::hash::xxh3_64(*data));

  writer::select_object(batch, model::Collection::CalendarEventNotification, id);
  if (existing) {
    const v1::store::Archive stored_copy = existing->record;
    auto opened = v1::store::access(std::move(existing->record), v1::store::archived_root::kCalendarEventNotification,
                                    check_notification_record);
    if (!opened) return std::unexpected(adapter_v1::from_v1_store(std::move(opened.error()).caused_by(kRecordOpen)));
    if (existing->second && existing->second->payload.size() < kNotificationDataRoot) {
      return std::unexpected(adapter_v1::from_v1_store(
          std::move(v1::store::with_value(v1::store::Error(v1::trc::StoreEvent::DataCorruption),
                                          v1::store::ByteView(existing->second->payload)))
              .caused_by(kDataOpen)));
    }
    writer::assert_existing(batch, stored_copy);
    auto view = v1::groupware::ArchivedNotification::view(v1::store::ByteView(opened->archive.payload));
    if (!view) return std::unexpected(adapter_v1::from_v1_store(std::move(view.error()).caused_by(kRecordOpen)));
    writer::update_index_items(batch, context.principal,
                               v1::groupware::notification_index_items(view->number(), view->size()),
                               record.index_items());
  } else {
    writer::insert_index_items(batch, context.principal, record.index_items());
  }
  if (auto set = set_notification(record, std::move(*data), batch.batch); !set) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(set.error())));
  }
  const uint64_t length = source.icalendar.size();
  writer::finish_object(batch, length > UINT64_MAX / 2 ? UINT64_MAX : length * 2);
  return {};
}

}  // namespace

model::Result<void> write_event_notifications(writer::WriteContext& context,
                                              const std::vector<model::SourceObject>& objects) {
  writer::ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  for (const model::SourceObject& object : objects) {
    TW_TRY(auto source, writer::decoded_record<records::CalendarEventNotification>(
                            object, model::Collection::CalendarEventNotification));
    TW_CHECK(write_one_notification(context, batch, *source, object.document_id));
  }
  return writer::commit(context.store, batch);
}

}  // namespace target_v1::groupware
