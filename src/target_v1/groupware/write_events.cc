// The calendar event writer, one object batch per call; per event:
//   parse (not an iCalendar object: a failed object, skipped)
//   per-account entries: per-user properties and alerts are reported and not
//     copied; an entry that takes the default alerts becomes a user entry
//   time ranges and alarms (event_time_ranges.h)
//   previous version: read, its alarm tasks withdrawn (event_alarm_holders.h)
//   dead properties (flag 0x400 for kinds bit 0, 0x10 for bit 1)
//   next alarms (event_next_alarm.h): none when the stage's alarm switch is
//     off or the event says so (flag 0x8)
//   the event data and record (event_record.h), the five index items
//     (a stored version's first item rebuilt from its event data; a stored
//     version whose record has no check value but event data is only
//     inserted over), both values, one alarm task per entry, weight 2 x
//     text length
#include <fmt/format.h>

#include <chrono>

#include "model/records/v016/groupware.h"
#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "platform/try.h"
#include "target_v1/groupware/alarm_tasks.h"
#include "target_v1/groupware/event_alarm_holders.h"
#include "target_v1/groupware/event_next_alarm.h"
#include "target_v1/groupware/event_record.h"
#include "target_v1/groupware/event_time_ranges.h"
#include "target_v1/groupware/groupware_stored_value.h"
#include "target_v1/groupware/write_container_cycle.h"
#include "target_v1/groupware/write_existing_pair.h"
#include "target_v1/writer/write_decoded.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/groupware/event_index_items.h"
#include "v1/groupware/index_items.h"
#include "v1/groupware/stored_records.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"

namespace target_v1::groupware {
namespace {

namespace records = model::records::v016;
using v1::quillet::ICalendar;

constexpr uint64_t kDefaultInstanceLimit = 3000;

// What stays the same for every event of one call: the stage's settings,
// the call time and the calendar and membership caches.
struct EventCallSettings {
  uint64_t instance_limit = kDefaultInstanceLimit;
  bool alarms_enabled = true;
  int64_t now = 0;
};

struct EventCall {
  EventCallSettings settings;
  alerts::AlertsSource source;
  alerts::AlertsContext alerts;
};

EventCallSettings event_settings_of(const writer::WriteContext& context) {
  EventCallSettings out;
  if (const auto* core = context.server.core.get()) {
    out.instance_limit = core->groupware.calendar.maxRecurrenceExpansions;
    out.alarms_enabled = core->groupware.alarm.enable;
  }
  out.now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  return out;
}

// The first index item of a stored event rebuilt from its stored event
// data (its components and the record's range values); 0 when the event
// data is absent.
std::expected<uint64_t, v1::trc::Error> stored_event_content_hash(const ExistingPair& previous,
                                                                  v1::store::ByteView record, std::size_t root) {
  if (!previous.second) return 0;
  const v1::store::ByteView data(previous.second->payload);
  std::optional<v1::quillet::ICalendar> calendar;
  if (data.size() >= kEventDataRoot) calendar = v1::quillet::read_archived_icalendar(data.first(data.size() - kEventDataRoot + 8));
  if (!calendar) {
    return std::unexpected(
        std::move(v1::store::with_value(v1::store::Error(v1::trc::StoreEvent::DataCorruption), data))
            .caused_by(TW_TRC_LOCATION));
  }
  const auto first_start = platform::codec::decode_fixed_le<int64_t>(record.data() + root + 25);
  const auto span = platform::codec::decode_fixed_le<uint32_t>(record.data() + root + 33);
  return v1::groupware::calendar::event_content_hash(*calendar, first_start, span);
}

std::expected<void, std::string> check_event_record(v1::store::ByteView payload) {
  auto size = v1::groupware::stored_event_record_size(payload);
  if (!size) return std::unexpected(size.error());
  return {};
}

model::Result<void> write_one_event(writer::WriteContext& context, const dead::MetadataTarget& target,
                                    EventCall& call, writer::ObjectWriteBatch& batch,
                                    const records::CalendarEvent& source, uint32_t id) {
  v1::quillet::Parser parser(source.icalendar);
  v1::quillet::Entry entry = parser.entry();
  auto* calendar = std::get_if<ICalendar>(&entry.value);
  if (calendar == nullptr) {
    context.items.push_back(writer::report_item(model::Collection::CalendarEvent, id,
                                                "the iCalendar object does not parse in v1",
                                                model::ReportCategory::Failed, model::Severity::Error));
    return {};
  }

  std::vector<EventUserProperties> users;
  for (const records::EventPreference& preference : source.preferences) {
    if (!preference.icalendar.empty()) {
      context.items.push_back(writer::report_item(
          model::Collection::CalendarEvent, id,
          fmt::format("per-user properties and alerts of account {} are not copied", preference.account_id),
          model::ReportCategory::Dropped, model::Severity::Warning));
    }
    if ((preference.number & 0x1) != 0) {
      users.push_back({preference.account_id, static_cast<int64_t>(source.timestamps.modified), {{0, 3}}});
    }
  }

  const EventCallSettings& settings = call.settings;
  const EventTimes times = expand_time_ranges(calendar->components, settings.instance_limit);

  TW_TRY(auto previous, read_existing_pair(context, model::Collection::CalendarEvent, id, 1));
  if (previous) TW_CHECK(clean_up_previous_alarms(context, batch, id, *previous));

  uint16_t flags = static_cast<uint16_t>(source.flags & ~uint16_t{0x410});
  dead::DeadPropertyObject object;
  object.account_id = context.account_id;
  object.document_id = id;
  object.collection = model::Collection::CalendarEvent;
  object.existing = previous.has_value();
  object.events = source.dead_properties;
  TW_TRY(auto plan, dead::convert_dead_properties(target, object, context.items));
  if (plan.outcome != dead::MetadataPlan::Untouched) {
    if ((plan.kinds & 0x01) != 0) flags |= 0x400;
    if ((plan.kinds & 0x02) != 0) flags |= 0x10;
    TW_CHECK(dead::apply_update(plan, batch.batch, id));
  }

  NextAlarmInput alarm_input;
  alarm_input.alarms_enabled = settings.alarms_enabled;
  alarm_input.owner = context.account_id;
  for (const records::Href& href : source.hrefs) alarm_input.calendars.push_back(href.container_id);
  alarm_input.now = settings.now;
  alarm_input.components = &calendar->components;
  alarm_input.times = &times;
  alarm_input.users = &users;
  alarm_input.flags = flags;
  auto alarm_entries = next_alarms(call.alerts, call.source, alarm_input);
  if (!alarm_entries) return std::unexpected(adapter_v1::from_v1_store(std::move(alarm_entries.error())));

  const EventData data{&calendar->components, &times, std::move(users)};
  auto archived = archive_event_data(data);
  if (!archived) {
    return std::unexpected(adapter_v1::from_v1_store(
        v1::store::Error(v1::trc::StoreEvent::DeserializeError).caused_by(TW_TRC_LOCATION).reason(archived.error())));
  }
  auto wrapped = wrap_stored_data(std::move(*archived), kEventDataDictionary);
  if (!wrapped) return std::unexpected(adapter_v1::from_v1_store(std::move(wrapped.error())));

  CalendarEventRecord record;
  for (const records::Href& href : source.hrefs) record.names.push_back({href.name, href.container_id});
  record.uid = event_uid(calendar->components);
  record.display_name = source.display_name;
  record.schedule_tag = source.schedule_tag;
  if (!times.ranges.empty()) {
    int64_t first = 0;
    if (__builtin_add_overflow(times.base, static_cast<int64_t>(times.first_offset), &first)) {
      first = std::numeric_limits<int64_t>::max();
    }
    record.first_start = first;
    record.span = times.span;
  }
  record.created = static_cast<int64_t>(source.timestamps.created);
  record.modified = static_cast<int64_t>(source.timestamps.modified);
  record.size = static_cast<uint32_t>(calendar->text_size());
  record.flags = event_flags(flags, data);
  record.change_hash = record.field_hash() ^ static_cast<uint32_t>(platform::hash::xxh3_64(*wrapped));
  auto record_archive = record.archive();
  if (!record_archive) {
    return std::unexpected(adapter_v1::from_v1_store(v1::store::Error(v1::trc::StoreEvent::DeserializeError)
                                                    .caused_by(TW_TRC_LOCATION)
                                                    .reason(record_archive.error())));
  }

  writer::select_object(batch, model::Collection::CalendarEvent, id);
  const v1::groupware::calendar::EventIndexSource index_source{record.uid, record.size, calendar,
                                                               record.first_start, record.span};
  auto new_items = v1::groupware::calendar::event_index_items(index_source);
  // A stored record without a check value beside stored event data gives
  // no version to assert: the event is inserted over it.
  const bool replace = previous && !(previous->second && previous->record.form == 2);
  if (replace) {
    const v1::store::Archive stored_copy = previous->record;
    auto opened = v1::store::access(previous->record, v1::store::archived_root::kCalendarEvent, check_event_record);
    if (!opened) return std::unexpected(adapter_v1::from_v1_store(std::move(opened.error()).caused_by(TW_TRC_LOCATION)));
    const v1::store::ByteView old_record(opened->archive.payload);
    auto old_items = v1::groupware::calendar_event_index_items(old_record);
    if (!old_items) return std::unexpected(adapter_v1::from_v1_store(std::move(old_items.error())));
    auto old_hash = stored_event_content_hash(*previous, old_record, opened->root_offset);
    if (!old_hash) return std::unexpected(adapter_v1::from_v1_store(std::move(old_hash.error())));
    if (!old_items->empty()) (*old_items)[0] = v1::common::storage::item::SearchIndex{1, *old_hash};
    writer::assert_existing(batch, stored_copy);
    writer::update_index_items(batch, context.principal, std::move(*old_items), std::move(new_items));
  } else {
    writer::insert_index_items(batch, context.principal, std::move(new_items));
  }
  batch.batch.set_archived(std::move(*record_archive), true);
  batch.batch.set(v1::store::Property{1}, std::move(*wrapped));
  if (auto scheduled = schedule_alarm_tasks(batch.batch, *alarm_entries, settings.now); !scheduled) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(scheduled.error())));
  }
  const uint64_t length = source.icalendar.size();
  writer::finish_object(batch, length > UINT64_MAX / 2 ? UINT64_MAX : length * 2);
  return {};
}

}  // namespace

model::Result<void> write_calendar_events(writer::WriteContext& context,
                                          const std::vector<model::SourceObject>& objects) {
  writer::ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  const dead::MetadataTarget target = metadata_target_of(context);
  EventCall call{event_settings_of(context), store_alerts_source(context.store, context.server), {}};
  for (const model::SourceObject& object : objects) {
    TW_TRY(auto source, writer::decoded_record<records::CalendarEvent>(object, model::Collection::CalendarEvent));
    TW_CHECK(write_one_event(context, target, call, batch, *source, object.document_id));
  }
  return writer::commit(context.store, batch);
}

}  // namespace target_v1::groupware
