// Calendars, address books and file nodes of a v1 store, decoded for the
// record decoder (records.h): the stored roots (v1/groupware/
// stored_objects.h) with their WebDAV dead properties (dead.h).
//
//   calendar 49      name 0; preferences 8 (53 bytes: account 0, name 4,
//                    description 12, sort order 21, color 25, flags 34,
//                    zone tag 36: 0 code u16 37 | 1 custom zone 37 | 2 none;
//                    default alerts 45 (31 bytes: id 0, duration 8..28,
//                    value u16 29)); grants 16; components 24; dead-property
//                    flags 32; created 33; modified 41
//   address book 49  name 0; preferences 8 (25 bytes: account 0, name 4,
//                    description 12, sort order 21); subscribers 16;
//                    dead-property flags 24; grants 25; created 33, 41
//   file node 113    parent 0 (id + 1); name 4; kind 12 (0 folder, 1 file:
//                    hash 13, size 45, media type 49, flag 58; 2 symbolic
//                    link); flags 59 (bits 1, 2: dead properties);
//                    created 65; modified 73; grants 105
//
// Grants become (rights, account id) pairs; calendars and address books
// keep "DAV:" displayname among their dead properties, file nodes take it
// out as their display name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/records/v1/groupware.h"
#include "model/result.h"
#include "source_v1/dead.h"
#include "source_v1/records.h"

namespace source_v1::records {

using model::records::v1::Grant;
using model::records::v1::Timestamps;
using model::records::v1::DefaultAlert;
using model::records::v1::CalendarPreference;
using model::records::v1::CalendarRecord;
using model::records::v1::AddressBookPreference;
using model::records::v1::AddressBookRecord;
using model::records::v1::StoredFile;
using model::records::v1::FileNodeRecord;
using model::records::v1::ResourceName;
using model::records::v1::CalendarEventRecord;
using model::records::v1::CalendarEventNotificationRecord;
using model::records::v1::ContactCardRecord;

// The name of a stored 16-bit zone code (read as signed): a table zone
// (593 "Etc/UTC"), or a fixed offset ("Etc/UTC" under an hour, else
// "Etc/GMT-h" east, "Etc/GMT+h" west); else the account error "invalid v1
// data: unknown time zone id {code}".
model::Result<std::string> time_zone_name(uint16_t code);

// One record of a groupware collection (calendar, address book, file node,
// calendar event, event notification, contact card):
// none with a report item when its dead properties cannot be read.
model::Result<std::optional<model::SourceObject>> decode_groupware_record(RecordContext& context,
                                                                         const RecordInput& input,
                                                                         std::vector<model::ReportItem>& items);

}  // namespace source_v1::records
