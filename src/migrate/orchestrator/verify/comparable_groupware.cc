#include "migrate/orchestrator/verify/comparable_groupware.h"

#include <algorithm>

namespace migrate::orchestrator::verify {

namespace {

namespace v1rec = source_v1::records;

// Version 1 keeps a grant as (rights, account), version 0.16 as (account,
// rights).
std::vector<rec::AclEntry> comparable_grants(const std::vector<v1rec::Grant>& grants) {
  std::vector<rec::AclEntry> out;
  out.reserve(grants.size());
  for (const auto& [rights, account] : grants) out.emplace_back(account, rights);
  return out;
}

std::vector<rec::Href> comparable_hrefs(const std::vector<v1rec::ResourceName>& names) {
  std::vector<rec::Href> out;
  out.reserve(names.size());
  for (const auto& [container_id, name] : names) out.push_back({name, container_id});
  return out;
}

}  // namespace

rec::Calendar comparable_calendar(const v1rec::CalendarRecord& v1) {
  rec::Calendar out;
  out.document_id = v1.document_id;
  out.name = v1.name;
  // Both versions keep a calendar's per-account preferences in one form.
  out.preferences = v1.preferences;
  out.acls = comparable_grants(v1.acls);
  out.supported_components = v1.supported_components;
  out.dead_properties = v1.dead_properties;
  out.timestamps = v1.timestamps;
  return out;
}

rec::AddressBook comparable_address_book(const v1rec::AddressBookRecord& v1) {
  rec::AddressBook out;
  out.document_id = v1.document_id;
  out.name = v1.name;
  out.preferences = v1.preferences;
  out.numbers = v1.subscribers;
  out.dead_properties = v1.dead_properties;
  out.acls = comparable_grants(v1.acls);
  out.timestamps = v1.timestamps;
  return out;
}

rec::FileNode comparable_file_node(const v1rec::FileNodeRecord& v1) {
  rec::FileNode out;
  out.document_id = v1.document_id;
  out.parent = v1.parent;
  out.name = v1.name;
  out.display_name = v1.display_name;
  if (v1.file) {
    // Version 0.16 stores the file's flag as a truth value.
    out.file = rec::StoredFile{v1.file->blob_hash, v1.file->size, v1.file->media_type, v1.file->flag != 0};
  }
  out.timestamps = v1.timestamps;
  out.dead_properties = v1.dead_properties;
  out.acls = comparable_grants(v1.acls);
  return out;
}

rec::CalendarEvent comparable_calendar_event(const v1rec::CalendarEventRecord& v1) {
  rec::CalendarEvent out;
  out.document_id = v1.document_id;
  out.hrefs = comparable_hrefs(v1.hrefs);
  out.display_name = v1.display_name;
  out.icalendar = v1.icalendar;
  out.flags = v1.flags;
  out.dead_properties = v1.dead_properties;
  out.number = v1.size;
  out.timestamps = v1.timestamps;
  out.schedule_tag = v1.schedule_tag;
  return out;
}

rec::CalendarEventNotification comparable_event_notification(const v1rec::CalendarEventNotificationRecord& v1) {
  rec::CalendarEventNotification out;
  out.document_id = v1.document_id;
  out.icalendar = v1.icalendar;
  out.flag = v1.event_id.has_value();
  out.event_id = v1.event_id.value_or(0);
  out.changed_by = v1.changed_by;
  out.number16 = v1.flags;
  out.number32 = v1.number;
  out.timestamps = v1.timestamps;
  return out;
}

rec::ContactCard comparable_contact_card(const v1rec::ContactCardRecord& v1) {
  rec::ContactCard out;
  out.document_id = v1.document_id;
  out.hrefs = comparable_hrefs(v1.hrefs);
  out.display_name = v1.display_name;
  out.vcard = v1.vcard;
  out.dead_properties = v1.dead_properties;
  out.timestamps = v1.timestamps;
  out.number = v1.size;
  return out;
}

void align_calendar_event(rec::CalendarEvent& converted, const rec::CalendarEvent& other) {
  converted.list32 = other.list32;
  converted.list40 = other.list40;
  converted.preferences = other.preferences;
}

void normalise_event_notification(rec::CalendarEventNotification& notification) {
  if (!notification.flag) notification.event_id = 0;
}

}  // namespace migrate::orchestrator::verify
