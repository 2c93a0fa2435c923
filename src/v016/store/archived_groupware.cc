#include "v016/store/archived_groupware.h"

#include "v016/store/archive_writer.h"

namespace v016::store {
namespace {

// Groupware values carry the version number 1 in their trailer.
constexpr uint8_t kGroupwareFlags = 0xE0;
constexpr uint64_t kGroupwareVersion = 1;
constexpr uint8_t kNotificationFlags = 0xA0;

Result<Bytes> pack_groupware(ArchiveWriter&& w, uint8_t flags = kGroupwareFlags) {
  auto payload = std::move(w).finish();
  if (!payload) return std::unexpected(std::move(payload.error()));
  return pack_archived(*payload, flags, flags == kGroupwareFlags ? kGroupwareVersion : 0);
}

ListRef write_groupware_acl(ArchiveWriter& w, const std::vector<AclEntry>& acl) {
  return w.array(acl.size(), 16, 8, [&](std::size_t i, std::size_t at) {
    w.put<uint32_t>(at, acl[i].account_id);
    w.put<uint64_t>(at + 8, acl[i].rights);
  });
}

std::optional<StringRef> optional_groupware_string(ArchiveWriter& w, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return w.string(*text);
}

void put_optional_groupware_string(ArchiveWriter& w, std::size_t tag_at, std::size_t at,
                                   const std::optional<StringRef>& s) {
  w.put_tag(tag_at, s.has_value());
  if (s) w.put_string(at, *s);
}

void put_timestamps(ArchiveWriter& w, std::size_t at, const Timestamps& t) {
  w.put<uint64_t>(at, t.first);
  w.put<uint64_t>(at + 8, t.second);
}

ListRef write_resource_names(ArchiveWriter& w, const std::vector<ResourceName>& names) {
  std::vector<StringRef> texts;
  texts.reserve(names.size());
  for (const auto& n : names) texts.push_back(w.string(n.name));
  return w.array(names.size(), 12, 4, [&](std::size_t i, std::size_t at) {
    w.put_string(at, texts[i]);
    w.put<uint32_t>(at + 8, names[i].container_id);
  });
}

}  // namespace

Result<Bytes> encode_file_node(const FileNode& value) {
  ArchiveWriter w;
  const StringRef name = w.string(value.name);
  const auto display_name = optional_groupware_string(w, value.display_name);
  std::optional<StringRef> media_type;
  if (value.file) media_type = optional_groupware_string(w, value.file->media_type);
  const ListRef dead = write_dead_properties(w, value.dead_properties);
  const ListRef acl = write_groupware_acl(w, value.acl);
  const std::size_t root = w.reserve(112, 8);
  w.put<uint32_t>(root, value.parent);
  w.put_string(root + 4, name);
  put_optional_groupware_string(w, root + 12, root + 16, display_name);
  w.put_tag(root + 24, value.file.has_value());
  if (value.file) {
    const std::size_t f = root + 28;
    w.put_bytes(f, value.file->blob_hash);
    w.put<uint32_t>(f + 32, value.file->size);
    put_optional_groupware_string(w, f + 36, f + 40, media_type);
    w.put_tag(f + 48, value.file->flag);
  }
  put_timestamps(w, root + 80, value.timestamps);
  w.put_list(root + 96, dead);
  w.put_list(root + 104, acl);
  return pack_groupware(std::move(w));
}

Result<Bytes> encode_address_book(const AddressBook& value) {
  ArchiveWriter w;
  const StringRef name = w.string(value.name);
  std::vector<std::pair<StringRef, std::optional<StringRef>>> texts;
  texts.reserve(value.preferences.size());
  for (const auto& p : value.preferences) {
    auto n = w.string(p.name);
    texts.emplace_back(n, optional_groupware_string(w, p.description));
  }
  const ListRef preferences = w.array(value.preferences.size(), 28, 4, [&](std::size_t i, std::size_t at) {
    const auto& p = value.preferences[i];
    w.put<uint32_t>(at, p.account_id);
    w.put_string(at + 4, texts[i].first);
    put_optional_groupware_string(w, at + 12, at + 16, texts[i].second);
    w.put<uint32_t>(at + 24, p.sort_order);
  });
  const ListRef subscribers = w.numbers(std::span<const uint32_t>(value.subscribers));
  const ListRef dead = write_dead_properties(w, value.dead_properties);
  const ListRef acl = write_groupware_acl(w, value.acl);
  const std::size_t root = w.reserve(56, 8);
  w.put_string(root, name);
  w.put_list(root + 8, preferences);
  w.put_list(root + 16, subscribers);
  w.put_list(root + 24, dead);
  w.put_list(root + 32, acl);
  put_timestamps(w, root + 40, value.timestamps);
  return pack_groupware(std::move(w));
}

Result<Bytes> encode_calendar(const Calendar& value) {
  ArchiveWriter w;
  const StringRef name = w.string(value.name);
  struct PreferenceRefs {
    StringRef name;
    std::optional<StringRef> description;
    std::optional<StringRef> color;
    ListRef custom_zone;
    ListRef alerts;
  };
  std::vector<PreferenceRefs> refs(value.preferences.size());
  for (std::size_t i = 0; i < value.preferences.size(); ++i) {
    const auto& p = value.preferences[i];
    refs[i].name = w.string(p.name);
    refs[i].description = optional_groupware_string(w, p.description);
    refs[i].color = optional_groupware_string(w, p.color);
    if (const auto* custom = std::get_if<1>(&p.time_zone)) refs[i].custom_zone = write_icalendar_components(w, *custom);
    std::vector<StringRef> ids;
    ids.reserve(p.default_alerts.size());
    for (const auto& a : p.default_alerts) ids.push_back(w.string(a.id));
    refs[i].alerts = w.array(p.default_alerts.size(), 36, 4, [&](std::size_t j, std::size_t at) {
      w.put_string(at, ids[j]);
      put_duration(w, at + 8, p.default_alerts[j].offset);
      w.put<uint16_t>(at + 32, p.default_alerts[j].flags);
    });
  }
  const ListRef preferences = w.array(value.preferences.size(), 64, 4, [&](std::size_t i, std::size_t at) {
    const auto& p = value.preferences[i];
    w.put<uint32_t>(at, p.account_id);
    w.put_string(at + 4, refs[i].name);
    put_optional_groupware_string(w, at + 12, at + 16, refs[i].description);
    w.put<uint32_t>(at + 24, p.sort_order);
    put_optional_groupware_string(w, at + 28, at + 32, refs[i].color);
    w.put<uint16_t>(at + 40, p.flags);
    w.put<uint8_t>(at + 44, static_cast<uint8_t>(p.time_zone.index()));
    if (const auto* known = std::get_if<0>(&p.time_zone)) w.put<uint16_t>(at + 46, *known);
    if (p.time_zone.index() == 1) w.put_list(at + 48, refs[i].custom_zone);
    w.put_list(at + 56, refs[i].alerts);
  });
  const ListRef acl = write_groupware_acl(w, value.acl);
  const ListRef dead = write_dead_properties(w, value.dead_properties);
  const std::size_t root = w.reserve(56, 8);
  w.put_string(root, name);
  w.put_list(root + 8, preferences);
  w.put_list(root + 16, acl);
  w.put<uint64_t>(root + 24, value.supported_components);
  w.put_list(root + 32, dead);
  put_timestamps(w, root + 40, value.timestamps);
  return pack_groupware(std::move(w));
}

Result<Bytes> encode_calendar_event(const CalendarEvent& value) {
  ArchiveWriter w;
  const ListRef names = write_resource_names(w, value.names);
  const auto display_name = optional_groupware_string(w, value.display_name);
  const EventData& data = value.data;
  const ListRef components = write_icalendar_components(w, data.components);
  std::vector<ListRef> instances;
  instances.reserve(data.time_ranges.size());
  for (const auto& t : data.time_ranges) instances.push_back(w.boxed(std::string_view(t.instances)));
  const ListRef time_ranges = w.array(data.time_ranges.size(), 20, 4, [&](std::size_t i, std::size_t at) {
    const auto& t = data.time_ranges[i];
    w.put<uint16_t>(at, t.component);
    w.put<uint16_t>(at + 2, t.start_zone);
    w.put<uint16_t>(at + 4, t.end_zone);
    w.put<int32_t>(at + 8, t.duration);
    w.put_list(at + 12, instances[i]);
  });
  const ListRef alarms = w.array(data.alarms.size(), 32, 8, [&](std::size_t i, std::size_t at) {
    const auto& a = data.alarms[i];
    w.put<uint16_t>(at, a.number);
    w.put<uint16_t>(at + 2, a.component);
    w.put<uint8_t>(at + 8, a.trigger_kind);
    w.put<int64_t>(at + 16, a.trigger_value);
    w.put<uint8_t>(at + 24, a.flag);
  });
  std::vector<std::pair<ListRef, ListRef>> preference_refs;
  preference_refs.reserve(value.preferences.size());
  for (const auto& p : value.preferences) {
    const ListRef properties = write_icalendar_entries(w, p.properties);
    preference_refs.emplace_back(properties, write_icalendar_components(w, p.alerts));
  }
  const ListRef preferences = w.array(value.preferences.size(), 24, 4, [&](std::size_t i, std::size_t at) {
    w.put<uint32_t>(at, value.preferences[i].account_id);
    w.put<uint16_t>(at + 4, value.preferences[i].flags);
    w.put_list(at + 8, preference_refs[i].first);
    w.put_list(at + 16, preference_refs[i].second);
  });
  const ListRef dead = write_dead_properties(w, value.dead_properties);
  const std::size_t root = w.reserve(112, 8);
  w.put_list(root, names);
  put_optional_groupware_string(w, root + 8, root + 12, display_name);
  w.put_list(root + 24, components);
  w.put_list(root + 32, time_ranges);
  w.put_list(root + 40, alarms);
  w.put<int64_t>(root + 48, data.base_time);
  w.put_bytes(root + 56, data.further);
  w.put_list(root + 64, preferences);
  w.put<uint16_t>(root + 72, value.flags);
  w.put_list(root + 76, dead);
  w.put<uint32_t>(root + 84, value.size);
  put_timestamps(w, root + 88, value.timestamps);
  w.put_tag(root + 104, value.schedule_tag.has_value());
  if (value.schedule_tag) w.put<uint32_t>(root + 108, *value.schedule_tag);
  return pack_groupware(std::move(w));
}

Result<Bytes> encode_contact_card(const ContactCard& value) {
  ArchiveWriter w;
  const ListRef names = write_resource_names(w, value.names);
  const auto display_name = optional_groupware_string(w, value.display_name);
  const ListRef card = write_vcard_entries(w, value.card);
  const ListRef dead = write_dead_properties(w, value.dead_properties);
  const std::size_t root = w.reserve(64, 8);
  w.put_list(root, names);
  put_optional_groupware_string(w, root + 8, root + 12, display_name);
  w.put_list(root + 20, card);
  w.put_list(root + 28, dead);
  put_timestamps(w, root + 40, value.timestamps);
  w.put<uint32_t>(root + 56, value.size);
  return pack_groupware(std::move(w));
}

Result<Bytes> encode_calendar_event_notification(const CalendarEventNotification& value) {
  ArchiveWriter w;
  const ListRef components = write_icalendar_components(w, value.components);
  StringRef changed_by_text;
  if (const auto* text = std::get_if<std::string>(&value.changed_by)) changed_by_text = w.string(*text);
  const std::size_t root = w.reserve(56, 8);
  w.put_list(root, components);
  w.put_tag(root + 8, value.event_id.has_value());
  if (value.event_id) w.put<uint32_t>(root + 12, *value.event_id);
  w.put<uint8_t>(root + 16, static_cast<uint8_t>(value.changed_by.index()));
  if (const auto* account = std::get_if<uint32_t>(&value.changed_by)) {
    w.put<uint32_t>(root + 20, *account);
  } else {
    w.put_string(root + 20, changed_by_text);
  }
  w.put<uint16_t>(root + 28, value.flags);
  w.put<uint32_t>(root + 32, value.number);
  put_timestamps(w, root + 40, value.timestamps);
  return pack_groupware(std::move(w), kNotificationFlags);
}

}  // namespace v016::store
