// The groupware records the version 1 source decodes (calendars, address
// books, file nodes, calendar events, event notifications, contact cards),
// brought to the decoded form of the version 0.16 records so that the field
// comparisons of field_diff.h apply to both sides.
//
// Fields that only one side stores get no value from the other: a converted
// record leaves them empty, and `align_*` fills them from the paired record
// before the comparison, so that only what both stores hold is compared.
#pragma once

#include "migrate/orchestrator/verify/field_diff.h"
#include "source_v1/records_groupware.h"

namespace migrate::orchestrator::verify {

rec::Calendar comparable_calendar(const source_v1::records::CalendarRecord& v1);
rec::AddressBook comparable_address_book(const source_v1::records::AddressBookRecord& v1);
rec::FileNode comparable_file_node(const source_v1::records::FileNodeRecord& v1);
rec::CalendarEvent comparable_calendar_event(const source_v1::records::CalendarEventRecord& v1);
rec::CalendarEventNotification comparable_event_notification(
    const source_v1::records::CalendarEventNotificationRecord& v1);
rec::ContactCard comparable_contact_card(const source_v1::records::ContactCardRecord& v1);

// A version 1 event record holds no per-account entries: the converted
// event takes those of the record it is compared with.
void align_calendar_event(rec::CalendarEvent& converted, const rec::CalendarEvent& other);

// The event id of a notification counts only when its flag says one is
// present (version 1 stores it as an optional value); without one it
// compares as 0.
void normalise_event_notification(rec::CalendarEventNotification& notification);

}  // namespace migrate::orchestrator::verify
