#include "model/records/comparable.h"

namespace model::records {

namespace {

// Version 1 keeps a grant as (rights, account), version 0.16 as (account,
// rights).
std::vector<v016::AclEntry> comparable_grants(const std::vector<v1::Grant>& grants) {
  std::vector<v016::AclEntry> out;
  out.reserve(grants.size());
  for (const auto& [rights, account] : grants) out.emplace_back(account, rights);
  return out;
}

std::vector<v016::Href> comparable_hrefs(const std::vector<v1::ResourceName>& names) {
  std::vector<v016::Href> out;
  out.reserve(names.size());
  for (const auto& [container_id, name] : names) out.push_back({name, container_id});
  return out;
}

template <class Record, class V1Record, Record (*convert)(const V1Record&)>
std::optional<Record> either_record(const ObjectValue& value) {
  if (const auto* r = std::get_if<Record>(&value)) return *r;
  if (const auto* other = std::get_if<V1Record>(&value)) return convert(*other);
  return std::nullopt;
}

}  // namespace

v016::Mailbox comparable_mailbox(const v1::MailboxRecord& v1) {
  v016::Mailbox out;
  out.document_id = v1.document_id;
  out.name = v1.name;
  out.parent = v1.parent;
  if (v1.role) out.role = std::string(*v1.role);
  out.sort_order = v1.sort_order;
  out.uid_validity = v1.uid_validity;
  out.subscribers = v1.subscribers;
  for (const auto& [rights, account] : v1.acls) out.acls.emplace_back(account, rights);
  return out;
}

v016::EmailSubmission comparable_email_submission(const v1::EmailSubmissionRecord& v1) {
  v016::EmailSubmission out;
  out.document_id = v1.document_id;
  out.ids = v1.ids;
  out.time = v1.time;
  out.number = v1.number;
  out.undo_status = v1.undo_status;
  out.sender = v1.sender;
  out.recipients = v1.recipients;
  out.delivery_status = v1.delivery;
  return out;
}

v016::SieveScript comparable_sieve_script(const v1::SieveScriptRecord& v1) {
  v016::SieveScript out;
  out.document_id = v1.document_id;
  out.name = v1.name;
  out.blob_hash = v1.blob_hash;
  out.size = v1.size;
  out.vacation = v1.vacation;
  return out;
}

v016::Email comparable_email(const v1::EmailRecord& v1) {
  v016::Email out;
  out.document_id = v1.document_id;
  out.keywords = v1.keywords;
  out.mailboxes = v1.mailboxes;
  out.header_offset = v1.header_offset;
  out.headers.assign(v1.headers.begin(), v1.headers.end());
  out.change_id = v1.change_id;
  out.received_at = v1.received_at;
  out.blob_hash = v1.blob_hash;
  out.thread_id = v1.thread_id;
  out.size = v1.size;
  return out;
}

v016::Calendar comparable_calendar(const v1::CalendarRecord& v1) {
  v016::Calendar out;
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

v016::AddressBook comparable_address_book(const v1::AddressBookRecord& v1) {
  v016::AddressBook out;
  out.document_id = v1.document_id;
  out.name = v1.name;
  out.preferences = v1.preferences;
  out.numbers = v1.subscribers;
  out.dead_properties = v1.dead_properties;
  out.acls = comparable_grants(v1.acls);
  out.timestamps = v1.timestamps;
  return out;
}

v016::FileNode comparable_file_node(const v1::FileNodeRecord& v1) {
  v016::FileNode out;
  out.document_id = v1.document_id;
  out.parent = v1.parent;
  out.name = v1.name;
  out.display_name = v1.display_name;
  if (v1.file) {
    // Version 0.16 stores the file's flag as a truth value.
    out.file = v016::StoredFile{v1.file->blob_hash, v1.file->size, v1.file->media_type, v1.file->flag != 0};
  }
  out.timestamps = v1.timestamps;
  out.dead_properties = v1.dead_properties;
  out.acls = comparable_grants(v1.acls);
  return out;
}

v016::CalendarEvent comparable_calendar_event(const v1::CalendarEventRecord& v1) {
  v016::CalendarEvent out;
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

v016::CalendarEventNotification comparable_event_notification(const v1::CalendarEventNotificationRecord& v1) {
  v016::CalendarEventNotification out;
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

v016::ContactCard comparable_contact_card(const v1::ContactCardRecord& v1) {
  v016::ContactCard out;
  out.document_id = v1.document_id;
  out.hrefs = comparable_hrefs(v1.hrefs);
  out.display_name = v1.display_name;
  out.vcard = v1.vcard;
  out.dead_properties = v1.dead_properties;
  out.timestamps = v1.timestamps;
  out.number = v1.size;
  return out;
}

void align_calendar_event(v016::CalendarEvent& converted, const v016::CalendarEvent& other) {
  converted.list32 = other.list32;
  converted.list40 = other.list40;
  converted.preferences = other.preferences;
}

void normalise_event_notification(v016::CalendarEventNotification& notification) {
  if (!notification.flag) notification.event_id = 0;
}

template <>
std::optional<v016::Mailbox> comparable_record<v016::Mailbox>(const ObjectValue& value) {
  return either_record<v016::Mailbox, v1::MailboxRecord, comparable_mailbox>(value);
}
template <>
std::optional<v016::Identity> comparable_record<v016::Identity>(const ObjectValue& value) {
  // Both versions keep one identity record.
  if (const auto* r = std::get_if<v016::Identity>(&value)) return *r;
  return std::nullopt;
}
template <>
std::optional<v016::EmailSubmission> comparable_record<v016::EmailSubmission>(const ObjectValue& value) {
  return either_record<v016::EmailSubmission, v1::EmailSubmissionRecord, comparable_email_submission>(value);
}
template <>
std::optional<v016::SieveScript> comparable_record<v016::SieveScript>(const ObjectValue& value) {
  return either_record<v016::SieveScript, v1::SieveScriptRecord, comparable_sieve_script>(value);
}
template <>
std::optional<v016::Email> comparable_record<v016::Email>(const ObjectValue& value) {
  return either_record<v016::Email, v1::EmailRecord, comparable_email>(value);
}
template <>
std::optional<v016::Calendar> comparable_record<v016::Calendar>(const ObjectValue& value) {
  return either_record<v016::Calendar, v1::CalendarRecord, comparable_calendar>(value);
}
template <>
std::optional<v016::AddressBook> comparable_record<v016::AddressBook>(const ObjectValue& value) {
  return either_record<v016::AddressBook, v1::AddressBookRecord, comparable_address_book>(value);
}
template <>
std::optional<v016::FileNode> comparable_record<v016::FileNode>(const ObjectValue& value) {
  return either_record<v016::FileNode, v1::FileNodeRecord, comparable_file_node>(value);
}
template <>
std::optional<v016::CalendarEvent> comparable_record<v016::CalendarEvent>(const ObjectValue& value) {
  return either_record<v016::CalendarEvent, v1::CalendarEventRecord, comparable_calendar_event>(value);
}
template <>
std::optional<v016::CalendarEventNotification> comparable_record<v016::CalendarEventNotification>(
    const ObjectValue& value) {
  auto out = either_record<v016::CalendarEventNotification, v1::CalendarEventNotificationRecord,
                           comparable_event_notification>(value);
  if (out) normalise_event_notification(*out);
  return out;
}
template <>
std::optional<v016::ContactCard> comparable_record<v016::ContactCard>(const ObjectValue& value) {
  return either_record<v016::ContactCard, v1::ContactCardRecord, comparable_contact_card>(value);
}

}  // namespace model::records
