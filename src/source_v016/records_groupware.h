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

using AclEntry = std::pair<uint32_t, uint64_t>;

struct Timestamps {
  uint64_t first = 0;
  uint64_t second = 0;
  friend bool operator==(const Timestamps&, const Timestamps&) = default;
};

// An object's name in one container, with the container's document id.
struct Href {
  std::string name;
  uint32_t container_id = 0;
  friend bool operator==(const Href&, const Href&) = default;
};

struct DefaultAlert {
  std::string text;
  std::string duration;  // iCalendar duration text
  uint16_t number = 0;
  friend bool operator==(const DefaultAlert&, const DefaultAlert&) = default;
};

struct CalendarPreference {
  uint32_t account_id = 0;
  std::string name;
  std::optional<std::string> text1;
  uint32_t number32 = 0;
  std::optional<std::string> text2;
  uint16_t number16 = 0;
  // A zone name, or a custom zone as iCalendar text; neither for the
  // default zone.
  std::optional<std::string> time_zone;
  std::optional<std::string> custom_time_zone;
  std::vector<DefaultAlert> default_alerts;
  friend bool operator==(const CalendarPreference&, const CalendarPreference&) = default;
};

struct Calendar {
  uint32_t document_id = 0;
  std::string name;
  std::vector<CalendarPreference> preferences;
  std::vector<AclEntry> acls;
  uint64_t supported_components = 0;
  std::vector<DeadPropertyTag> dead_properties;
  Timestamps timestamps;
  friend bool operator==(const Calendar&, const Calendar&) = default;
};

struct EventEntry20 {
  uint32_t a = 0;
  uint16_t b = 0;
  uint32_t c = 0;
  std::string bytes;
  friend bool operator==(const EventEntry20&, const EventEntry20&) = default;
};
struct EventEntry32 {
  uint32_t a = 0;
  uint8_t tag = 0;
  uint64_t value = 0;
  bool flag = false;
  friend bool operator==(const EventEntry32&, const EventEntry32&) = default;
};
struct EventPreference {
  uint32_t account_id = 0;
  uint16_t number = 0;
  std::string icalendar;  // the settings as an iCalendar fragment
  friend bool operator==(const EventPreference&, const EventPreference&) = default;
};

struct CalendarEvent {
  uint32_t document_id = 0;
  std::vector<Href> hrefs;
  std::optional<std::string> display_name;
  std::string icalendar;
  std::vector<EventEntry20> list32;
  std::vector<EventEntry32> list40;
  std::vector<EventPreference> preferences;
  uint16_t flags = 0;
  std::vector<DeadPropertyTag> dead_properties;
  uint32_t number = 0;
  Timestamps timestamps;
  std::optional<uint32_t> schedule_tag;
  friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

struct CalendarEventNotification {
  uint32_t document_id = 0;
  std::string icalendar;
  bool flag = false;
  uint32_t event_id = 0;
  std::variant<uint32_t, std::string> changed_by;
  uint16_t number16 = 0;
  uint32_t number32 = 0;
  Timestamps timestamps;
  friend bool operator==(const CalendarEventNotification&, const CalendarEventNotification&) = default;
};

struct AddressBookPreference {
  uint32_t account_id = 0;
  std::string name;
  std::optional<std::string> text;
  uint32_t number = 0;
  friend bool operator==(const AddressBookPreference&, const AddressBookPreference&) = default;
};

struct AddressBook {
  uint32_t document_id = 0;
  std::string name;
  std::vector<AddressBookPreference> preferences;
  std::vector<uint32_t> numbers;
  std::vector<DeadPropertyTag> dead_properties;
  std::vector<AclEntry> acls;
  Timestamps timestamps;
  friend bool operator==(const AddressBook&, const AddressBook&) = default;
};

struct ContactCard {
  uint32_t document_id = 0;
  std::vector<Href> hrefs;
  std::optional<std::string> display_name;
  std::string vcard;
  std::vector<DeadPropertyTag> dead_properties;
  Timestamps timestamps;
  uint32_t number = 0;
  friend bool operator==(const ContactCard&, const ContactCard&) = default;
};

struct StoredFile {
  std::array<uint8_t, 32> blob_hash{};
  uint32_t size = 0;
  std::optional<std::string> media_type;
  bool flag = false;
  friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

struct FileNode {
  uint32_t document_id = 0;
  std::optional<uint32_t> parent;
  std::string name;
  std::optional<std::string> display_name;
  std::optional<StoredFile> file;  // none for a folder
  Timestamps timestamps;
  std::vector<DeadPropertyTag> dead_properties;
  std::vector<AclEntry> acls;
  friend bool operator==(const FileNode&, const FileNode&) = default;
};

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
