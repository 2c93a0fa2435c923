// The field comparisons of the account objects verification compares, and
// the steps that apply a recorded explanation to a copy of a source object.
// Objects of both sides are compared in the decoded form of the version 0.16
// records (the version 1 records are brought to it by
// model/records/comparable.h). Each
// comparison appends the names of the differing fields, in a fixed order, to
// the list; an empty list means equal. Lists whose order carries no meaning
// are compared as multisets, dead properties in canonical form; keywords,
// calendar data and cards are compared through the comparison rules of the
// stores (model/comparison_rules.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/comparison_rules.h"
#include "model/records/v016/groupware.h"
#include "model/records/v016/mail.h"
#include "state/report.h"

namespace migrate::orchestrator::verify {

using FieldList = std::vector<std::string_view>;
namespace rec = model::records::v016;

// "name", "parent", "role", "sortOrder", "uidValidity", "subscribers", "acls"
void diff_mailbox(const rec::Mailbox& a, const rec::Mailbox& b, FieldList& out);
// "identity"
void diff_identity(const rec::Identity& a, const rec::Identity& b, FieldList& out);
// "submission"
void diff_email_submission(const rec::EmailSubmission& a, const rec::EmailSubmission& b, FieldList& out);
// "name", "vacation" (the script text is compared apart, from the blobs)
void diff_sieve_script(const rec::SieveScript& a, const rec::SieveScript& b, FieldList& out);
// "name", "preferences", "acls", "supportedComponents", "deadProperties", "timestamps"
void diff_calendar(const rec::Calendar& a, const rec::Calendar& b, FieldList& out);
// "name", "preferences", "subscribers", "acls", "deadProperties", "timestamps"
void diff_address_book(const rec::AddressBook& a, const rec::AddressBook& b, FieldList& out);
// "parent", "name", "displayName", "file", "timestamps", "deadProperties", "acls"
void diff_file_node(const rec::FileNode& a, const rec::FileNode& b, FieldList& out);
// "hrefs", "displayName", "icalendar", "preferences", "flags", "deadProperties", "timestamps", "scheduleTag"
void diff_calendar_event(const model::ComparisonRules& rules, const rec::CalendarEvent& a, const rec::CalendarEvent& b, FieldList& out);
// "icalendar", "eventId", "changedBy", "flags", "timestamps"
void diff_event_notification(const model::ComparisonRules& rules, const rec::CalendarEventNotification& a, const rec::CalendarEventNotification& b,
                             FieldList& out);
// "hrefs", "displayName", "vcard", "deadProperties", "timestamps"
void diff_contact_card(const model::ComparisonRules& rules, const rec::ContactCard& a, const rec::ContactCard& b, FieldList& out);
// "threadId", "changeId", "receivedAt", "keywords", "mailboxes", "blobHash", "headers", "size"
void diff_email(const model::ComparisonRules& rules, const rec::Email& a, const rec::Email& b, FieldList& out);

// MailboxRole: removes the copy's role when the target has none.
void explain_mailbox(rec::Mailbox& copy, const model::Explanation& e, bool target_has_role);
// TimeZone and DefaultAlert in the preferences of the named account; the
// dead-property explanations on the dead properties.
void explain_calendar(rec::Calendar& copy, const model::Explanation& e);
// DeadProperties and DisplayName remove the display name; then the
// dead-property explanations on the dead properties.
void explain_file_node(rec::FileNode& copy, const model::Explanation& e);
// Keyword, Keywords, Mailboxes, ExtraHeaders and ReceivedAt.
void explain_email(const model::ComparisonRules& rules, rec::Email& copy, const model::Explanation& e, const rec::Email& target);

}  // namespace migrate::orchestrator::verify
