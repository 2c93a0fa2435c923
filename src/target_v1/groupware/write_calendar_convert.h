// Calendars, address books and file nodes of the version 0.16 source turned
// into the version 1 values their writers store, with the findings version 1
// forces on them:
//   - a default alert's offset is read by calendar::parse_alert_offset
//     (default_alerts.h); an offset that does not read drops the alert;
//   - a preference's time zone goes through the version 1 zone table (a
//     named zone) or calendar reader (a custom VTIMEZONE); what version 1
//     does not know leaves the entry without a zone;
//   - an address book grant of 0x02, 0x10 and 0x20 without 0x40 keeps its
//     rights but loses mayWrite in version 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/records/v016/groupware.h"
#include "model/report_item.h"
#include "v1/groupware/stored_objects.h"

namespace target_v1::groupware {

// The zone code of a named zone version 1 knows: its table index, 0x8000 for
// floating, 0x85A0 for any other answer; none for an unknown name.
std::optional<uint16_t> named_zone_code(std::string_view name);

// The version 1 zone of one preference entry; a finding about `calendar_id`
// when version 1 cannot take the zone.
v1::groupware::PreferenceTimeZone convert_preference_zone(const model::records::v016::CalendarPreference& preference,
                                                          uint32_t calendar_id,
                                                          std::vector<model::ReportItem>& report);

// The calendar with its alerts and zones converted; findings appended in
// preference order (zone first, then the entry's alerts). The flag byte
// starts at 0.
v1::groupware::Calendar convert_calendar(const model::records::v016::Calendar& calendar,
                                         std::vector<model::ReportItem>& report);

v1::groupware::AddressBook convert_address_book(const model::records::v016::AddressBook& book);

// Appends one warning per grant that loses mayWrite, in grant order.
void append_share_warnings(const v1::groupware::AddressBook& book, uint32_t book_id,
                           std::vector<model::ReportItem>& report);

// The node as version 1 keeps it: the parent id plus one (0 at the top), the
// creation time first and the modification time in the three other time
// fields, no numbers, flag word 0.
v1::groupware::FileNode convert_file_node(const model::records::v016::FileNode& node);

// Rights widened from the 16-bit source set; same bits.
std::vector<v1::groupware::AclGrant> widen_grants(const std::vector<model::records::v016::AclEntry>& acls);

}  // namespace target_v1::groupware
