// The groupware records: calendars (collection 8), calendar events (9),
// address books (10), contact cards (11), file nodes (12) and share
// notifications about events (13), decoded from their stored archives.
// Calendar data is turned into iCalendar text and cards into vCard text
// with the version 0.16 library.
//
//   Calendar 56/8        name text 0; list<Preference 64/4> 8;
//                        list<AclEntry 16/8> 16; u64 24 (supported component
//                        kinds); DeadPropertyList 32; time stamps 40 (2 x u64)
//     Preference 64/4    account u32 0; name text 4; optional 12: text 16;
//                        u32 24; optional 28: text 32; u16 40; zone tag 44:
//                        0 u16 46 | 1 ComponentList 48 | 2 (default zone);
//                        list<Alert 36/4> 56 (text 0; Duration 8; u16 32)
//   CalendarEvent 112/8  list<Name 12/4> 0; optional 8: text 12;
//                        ComponentList 24; list<20/4> 32 (u32 0, u16 4,
//                        u32 8, byte list 12); list<32/8> 40 (u32 0, tag 8
//                        (0..3), u64 16, bool 24); list<Settings 24/4> 64
//                        (account u32 0, u16 4, list<Entry> 8,
//                        ComponentList 16); u16 72; DeadPropertyList 76;
//                        u32 84; time stamps 88; optional 104: u32 108
//   Notification 56/8    ComponentList 0; bool 8; event u32 12; changed-by
//                        tag 16: 1 text 20 | other account u32 20; u16 28;
//                        u32 32; time stamps 40
//   AddressBook 56/8     name text 0; list<Preference 28/4> 8 (account u32 0,
//                        name text 4, optional 12: text 16, u32 24);
//                        list<u32> 16; DeadPropertyList 24; list<AclEntry> 32;
//                        time stamps 40
//   ContactCard 64/8     list<Name 12/4> 0; optional 8: text 12;
//                        list<vCard Entry 40/4> 20; DeadPropertyList 28;
//                        time stamps 40; u32 56
//   FileNode 112/8       parent u32 0 (id + 1); name text 4; optional 12:
//                        text 16; optional 24: file (hash 28..60, size u32 60,
//                        optional 64: text 68, bool 76); time stamps 80;
//                        DeadPropertyList 96; list<AclEntry> 104
//   Name 12/4            text 0; container document id u32 8
//
// (ComponentList, Entry, DeadPropertyList: calendar_archive.h; vCard
// Entry: vcard_archive.h.)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/collection.h"
#include "model/error.h"
#include "model/object_batch.h"
#include "model/records/v016/groupware.h"
#include "model/result.h"
#include "source_v016/calendar_archive.h"
#include "v016/store/archive.h"

namespace source_v016 {

// "invalid v0.16 data: {}" around a reason, as an account-class error.
model::Error invalid_data_error(std::string_view reason);
// The reason "vCard could not be written".
model::Error vcard_write_error();
// The reason "unknown time zone id {}".
model::Error unknown_time_zone_error(uint16_t zone);

namespace records {

using model::records::v016::AclEntry;
using model::records::v016::Timestamps;
using model::records::v016::Href;
using model::records::v016::DefaultAlert;
using model::records::v016::CalendarPreference;
using model::records::v016::Calendar;
using model::records::v016::EventEntry20;
using model::records::v016::EventEntry32;
using model::records::v016::EventPreference;
using model::records::v016::CalendarEvent;
using model::records::v016::CalendarEventNotification;
using model::records::v016::AddressBookPreference;
using model::records::v016::AddressBook;
using model::records::v016::ContactCard;
using model::records::v016::StoredFile;
using model::records::v016::FileNode;

// The name of a stored zone value: a zone of the built-in table (592 gives
// "Etc/UTC"), or with the top bit set a UTC offset in minutes plus 1440 as
// "Etc/UTC" or "Etc/GMT+h"/"Etc/GMT-h"; none for any other value.
std::optional<std::string> stored_zone_name(uint16_t value);

// Whether `collection` is one of the six groupware collections.
bool is_groupware(model::Collection collection);

// One stored groupware object as a source object holding its decoded form,
// or the error that makes it unreadable.
model::Result<model::SourceObject> decode_groupware(model::Collection collection,
                                                    const v016::store::Archive& archive, uint32_t document_id);

}  // namespace records
}  // namespace source_v016
