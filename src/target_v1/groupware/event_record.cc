#include "target_v1/groupware/event_record.h"

#include <limits>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "target_v1/groupware/named_record.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/property_ids.h"
#include "v1/types/archived_string.h"

namespace target_v1::groupware {
namespace {

namespace q = v1::quillet;
using platform::codec::put_fixed_le;
using v1::store::Bytes;

using EventLaid = std::expected<void, std::string>;

EventLaid put_event_list(Bytes& out, std::size_t first, std::size_t count) {
  if (count == 0) {
    out.insert(out.end(), 8, 0);
    return {};
  }
  const int64_t rel = static_cast<int64_t>(first) - static_cast<int64_t>(out.size());
  if (rel < std::numeric_limits<int32_t>::min() || count > std::numeric_limits<uint32_t>::max()) {
    return std::unexpected(std::string("archive offset out of range"));
  }
  put_fixed_le(out, static_cast<int32_t>(rel));
  put_fixed_le(out, static_cast<uint32_t>(count));
  return {};
}

std::expected<std::size_t, std::string> lay_event_text(Bytes& out, std::string_view text) {
  return v1::types::lay_archived_string(out, text);
}

const q::ICalendarValue* first_value(const q::ICalendarComponent& c, uint8_t id) {
  for (const auto& e : c.entries) {
    if (e.name.id == id) return e.values.empty() ? nullptr : &e.values.front();
  }
  return nullptr;
}

bool has_event_property(const q::ICalendarComponent& c, uint8_t id) {
  for (const auto& e : c.entries) {
    if (e.name.id == id) return true;
  }
  return false;
}

bool is_scheduling_kind(uint8_t type) {
  return type >= q::ICalendarComponentType::kVevent && type <= q::ICalendarComponentType::kVfreebusy;
}

}  // namespace

std::expected<Bytes, std::string> archive_event_data(const EventData& data) {
  Bytes out;
  out.reserve(1024);
  q::ICalendarArchiver archiver(out);
  auto components = archiver.lay_components(*data.components);
  if (!components) return std::unexpected(components.error());

  const auto& ranges = data.times->ranges;
  std::vector<std::size_t> instance_at;
  for (const auto& r : ranges) {
    instance_at.push_back(out.size());
    out.insert(out.end(), r.instances.begin(), r.instances.end());
  }
  const std::size_t ranges_at = out.size();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const auto& r = ranges[i];
    put_fixed_le(out, r.component);
    put_fixed_le(out, r.start_zone);
    put_fixed_le(out, r.end_zone);
    put_fixed_le(out, r.duration);
    out.push_back(r.flags);
    if (auto put = put_event_list(out, instance_at[i], r.instances.size()); !put) return std::unexpected(put.error());
  }
  const std::size_t alarms_at = out.size();
  for (const auto& a : data.times->alarms) {
    put_fixed_le(out, a.component_index);
    put_fixed_le(out, a.parent_index);
    out.push_back(static_cast<uint8_t>(a.kind));
    if (a.kind == v1::groupware::calendar::AlarmTrigger::kFromStart ||
        a.kind == v1::groupware::calendar::AlarmTrigger::kFromEnd) {
      put_fixed_le(out, a.days);
      put_fixed_le(out, a.seconds);
    } else {
      put_fixed_le(out, a.time_value());
    }
    put_fixed_le(out, static_cast<uint16_t>(a.email != 0 ? 1 : 0));
  }
  std::vector<std::size_t> properties_at;
  for (const auto& user : data.users) {
    properties_at.push_back(out.size());
    for (const auto& [value, code] : user.entries) {
      put_fixed_le(out, value);
      put_fixed_le(out, code);
      out.push_back(0);
      out.push_back(0);
      out.insert(out.end(), 8, 0xFF);  // an empty name
      out.insert(out.end(), 16, 0);    // two empty byte strings
    }
  }
  const std::size_t users_at = out.size();
  for (std::size_t i = 0; i < data.users.size(); ++i) {
    const auto& user = data.users[i];
    put_fixed_le(out, user.account_id);
    put_fixed_le(out, user.value);
    if (auto put = put_event_list(out, properties_at[i], user.entries.size()); !put) {
      return std::unexpected(put.error());
    }
  }
  if (auto put = archiver.put_list(*components); !put) return std::unexpected(put.error());
  if (auto put = put_event_list(out, ranges_at, ranges.size()); !put) return std::unexpected(put.error());
  if (auto put = put_event_list(out, alarms_at, data.times->alarms.size()); !put) return std::unexpected(put.error());
  put_fixed_le(out, data.times->base);
  put_fixed_le(out, data.times->first_offset);
  put_fixed_le(out, data.times->span);
  if (auto put = put_event_list(out, users_at, data.users.size()); !put) return std::unexpected(put.error());
  return out;
}

uint16_t event_flags(uint16_t flags, const EventData& data) {
  namespace pid = q::property_id;
  static const uint8_t completed = *q::ICalendarPropertyNames::find("COMPLETED");
  static const uint8_t klass = *q::ICalendarPropertyNames::find("CLASS");
  const auto& components = *data.components;
  bool open_todo = false;
  int highest_class = -1;
  for (const auto& c : components) {
    const uint8_t type = c.component_type.is_other() ? 0xFF : c.component_type.id;
    if (type == q::ICalendarComponentType::kVtodo && !has_event_property(c, pid::kDtstart) &&
        !has_event_property(c, pid::kRecurrenceId) && !has_event_property(c, pid::kDue) &&
        !has_event_property(c, completed)) {
      open_todo = true;
    }
    if (!is_scheduling_kind(type)) continue;
    if (const auto* v = first_value(c, klass)) {
      const auto* known = std::get_if<q::ICalendarClassification>(&v->value);
      const int rank = known == nullptr ? 1 : static_cast<int>(*known);
      highest_class = std::max(highest_class, rank);
    }
  }
  flags = static_cast<uint16_t>(open_todo ? (flags | 0x200) : (flags & ~0x200));
  const auto& ranges = data.times->ranges;
  const bool floating = !ranges.empty() && std::all_of(ranges.begin(), ranges.end(), [](const auto& r) {
    return r.start_zone == 0x8000;
  });
  flags = static_cast<uint16_t>(floating ? (flags | 0x800) : (flags & ~0x800));
  flags = static_cast<uint16_t>(flags & ~0x1E0);
  bool defaults = false;
  for (const auto& user : data.users) {
    for (const auto& [value, code] : user.entries) defaults |= value == 0 && (code & 0x1) != 0;
  }
  // Own alerts need a non-empty second text, which this writer never stores.
  if (defaults) {
    flags |= 0x120;
  } else if (!data.times->alarms.empty()) {
    flags |= 0x20;
  }
  if (highest_class == 1) flags |= 0x40;
  if (highest_class == 2) flags |= 0x80;
  return flags;
}

std::string event_uid(const std::vector<q::ICalendarComponent>& components) {
  for (const auto& c : components) {
    const uint8_t type = c.component_type.is_other() ? 0xFF : c.component_type.id;
    if (!is_scheduling_kind(type) && type != q::ICalendarComponentType::kVavailability) continue;
    for (const auto& e : c.entries) {
      if (e.name.id != q::property_id::kUid || e.values.empty()) continue;
      if (const auto* t = std::get_if<q::ICalendarText>(&e.values.front().value)) return t->text;
    }
  }
  return {};
}

std::expected<Bytes, std::string> CalendarEventRecord::archive() const {
  Bytes out;
  out.reserve(256);
  auto laid_names = lay_record_names(out, names, [](const auto& n) { return n.calendar_id; });
  if (!laid_names) return std::unexpected(laid_names.error());
  const std::size_t names_at = *laid_names;
  auto uid_at = lay_event_text(out, uid);
  if (!uid_at) return std::unexpected(uid_at.error());
  auto display_at = lay_event_text(out, display_name.value_or(""));
  if (!display_at) return std::unexpected(display_at.error());
  if (auto put = put_event_list(out, names_at, names.size()); !put) return std::unexpected(put.error());
  if (auto put = v1::types::put_archived_string(out, uid, out.size(), *uid_at); !put) {
    return std::unexpected(put.error());
  }
  out.push_back(display_name ? 1 : 0);
  if (display_name) {
    if (auto put = v1::types::put_archived_string(out, *display_name, out.size(), *display_at); !put) {
      return std::unexpected(put.error());
    }
  } else {
    out.insert(out.end(), 8, 0);
  }
  put_fixed_le(out, first_start);
  put_fixed_le(out, span);
  put_fixed_le(out, created);
  put_fixed_le(out, modified);
  put_fixed_le(out, size);
  put_fixed_le(out, change_hash);
  put_fixed_le(out, flags);
  out.push_back(schedule_tag ? 1 : 0);
  put_fixed_le(out, schedule_tag.value_or(0));
  return out;
}

uint32_t CalendarEventRecord::field_hash() const {
  Bytes in;
  put_named_record_fields(in, names, [](const auto& n) { return n.calendar_id; }, uid, display_name);
  put_fixed_le(in, first_start);
  put_fixed_le(in, span);
  put_fixed_le(in, created);
  put_fixed_le(in, modified);
  put_fixed_le(in, size);
  put_fixed_le(in, static_cast<uint16_t>(flags & ~uint16_t{0x410}));
  if (schedule_tag) {
    in.push_back(1);
    put_fixed_le(in, *schedule_tag);
  } else {
    in.push_back(0);
  }
  return static_cast<uint32_t>(platform::hash::xxh3_64(in));
}

}  // namespace target_v1::groupware
