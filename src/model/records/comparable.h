// The version 1 records in the shape of the version 0.16 records of the same
// collection, so that one field comparison applies to objects of both
// versions. This is the one place where the two versions' record forms meet:
// a field added to a record is brought across here.
//
// Fields that only one side stores get no value from the other: a converted
// record leaves them empty, and `align_calendar_event` fills them from the
// paired record before the comparison, so that only what both stores hold
// is compared.
#pragma once

#include <optional>

#include "model/object_batch.h"
#include "model/records/v016/groupware.h"
#include "model/records/v016/mail.h"
#include "model/records/v1/groupware.h"
#include "model/records/v1/mail.h"

namespace model::records {

v016::Mailbox comparable_mailbox(const v1::MailboxRecord& v1);
v016::EmailSubmission comparable_email_submission(const v1::EmailSubmissionRecord& v1);
v016::SieveScript comparable_sieve_script(const v1::SieveScriptRecord& v1);
v016::Email comparable_email(const v1::EmailRecord& v1);
v016::Calendar comparable_calendar(const v1::CalendarRecord& v1);
v016::AddressBook comparable_address_book(const v1::AddressBookRecord& v1);
v016::FileNode comparable_file_node(const v1::FileNodeRecord& v1);
v016::CalendarEvent comparable_calendar_event(const v1::CalendarEventRecord& v1);
v016::CalendarEventNotification comparable_event_notification(const v1::CalendarEventNotificationRecord& v1);
v016::ContactCard comparable_contact_card(const v1::ContactCardRecord& v1);

// A version 1 event record holds no per-account entries: the converted
// event takes those of the record it is compared with.
void align_calendar_event(v016::CalendarEvent& converted, const v016::CalendarEvent& other);

// The event id of a notification counts only when its flag says one is
// present (version 1 stores it as an optional value); without one it
// compares as 0. comparable_record applies it to both versions' records.
void normalise_event_notification(v016::CalendarEventNotification& notification);

// The comparable form of a decoded object's record: the version 0.16
// record itself, or the version 1 record of the same kind brought to that
// shape; none when the value holds neither.
template <class Record>
std::optional<Record> comparable_record(const ObjectValue& value);

template <>
std::optional<v016::Mailbox> comparable_record<v016::Mailbox>(const ObjectValue& value);
template <>
std::optional<v016::Identity> comparable_record<v016::Identity>(const ObjectValue& value);
template <>
std::optional<v016::EmailSubmission> comparable_record<v016::EmailSubmission>(const ObjectValue& value);
template <>
std::optional<v016::SieveScript> comparable_record<v016::SieveScript>(const ObjectValue& value);
template <>
std::optional<v016::Email> comparable_record<v016::Email>(const ObjectValue& value);
template <>
std::optional<v016::Calendar> comparable_record<v016::Calendar>(const ObjectValue& value);
template <>
std::optional<v016::AddressBook> comparable_record<v016::AddressBook>(const ObjectValue& value);
template <>
std::optional<v016::FileNode> comparable_record<v016::FileNode>(const ObjectValue& value);
template <>
std::optional<v016::CalendarEvent> comparable_record<v016::CalendarEvent>(const ObjectValue& value);
template <>
std::optional<v016::CalendarEventNotification> comparable_record<v016::CalendarEventNotification>(const ObjectValue& value);
template <>
std::optional<v016::ContactCard> comparable_record<v016::ContactCard>(const ObjectValue& value);

}  // namespace model::records
