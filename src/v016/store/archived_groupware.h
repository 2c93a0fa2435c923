// The groupware and file values a version 0.16 store keeps as archives
// under property 50 of their document, and their encoders. All but the
// notification are packed with 0xE0 and the version 1; the notification
// with 0xA0. Calendar data and cards are the library's parsed objects
// (archived_calendar.h); the writer copies everything it is given.
//
//   file node (112/8) := parent:u32 0   name:string 4
//     display name:option<string> 12 (16)   file:option<File 52/4> 24 (28)
//     timestamps:u64 80, 88   dead properties:list<24> 96   acl:list<16> 104
//   File (52/4) := blob hash:32 0   size:u32 32   media type:option<string> 36 (40)
//                  flag:u8 48
//   address book (56/8) := name:string 0   preferences:list<28/4> 8
//     subscribers:list<u32> 16   dead properties 24   acl 32   timestamps 40, 48
//   AddressBookPreferences (28/4) := account:u32 0   name:string 4
//     description:option<string> 12 (16)   sort order:u32 24
//   calendar (56/8) := name:string 0   preferences:list<64/4> 8   acl 16
//     supported components:u64 24   dead properties 32   timestamps 40, 48
//   CalendarPreferences (64/4) := account:u32 0   name:string 4
//     description:option<string> 12 (16)   sort order:u32 24
//     color:option<string> 28 (32)   flags:u16 40   time zone:12 44 (tag 0
//     known: u16 2 | 1 custom: list<Component> 4 | 2 none)
//     default alerts:list<DefaultAlert 36/4> 56 (id:string 0, Duration 8, flags:u16 32)
//   calendar event (112/8) := names:list<ResourceName 12/4> 0
//     display name:option<string> 8 (12)   event data 24: components:list 24,
//     time ranges:list<20/4> 32, alarms:list<32/8> 40, base time:i64 48,
//     further:8 bytes 56   preferences:list<24/4> 64   flags:u16 72
//     dead properties 76   size:u32 84   timestamps 88, 96
//     schedule tag:option<u32> 104 (108)
//   ResourceName (12/4) := name:string 0   container:u32 8
//   TimeRange (20/4) := component:u16 0   start zone:u16 2   end zone:u16 4
//                       duration:i32 8   instances:list<u8> 12
//   Alarm (32/8) := number:u16 0   component:u16 2   trigger kind:u8 8
//                   trigger value:i64 16   flag:u8 24
//   EventPreferences (24/4) := account:u32 0   flags:u16 4
//                              properties:list<Entry> 8   alerts:list<Component> 16
//   contact card (64/8) := names 0   display name:option<string> 8 (12)
//     card:list<vCard Entry> 20   dead properties 28   timestamps 40, 48   size:u32 56
//   notification (56/8, 0xA0) := components:list 0   event:option<u32> 8 (12)
//     changed by:tag 16 (0 account u32 20 | 1 string 20)   flags:u16 28
//     number:u32 32   timestamps 40, 48
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v016/store/archived_calendar.h"
#include "v016/store/archived_mail.h"

namespace v016::store {

// The two timestamps of a groupware object, copied as they are.
struct Timestamps {
  uint64_t first = 0;
  uint64_t second = 0;
};

struct StoredFile {
  std::array<uint8_t, 32> blob_hash{};
  uint32_t size = 0;
  std::optional<std::string> media_type;
  bool flag = false;
};

struct FileNode {
  uint32_t parent = 0;  // copied unchanged
  std::string name;
  std::optional<std::string> display_name;
  std::optional<StoredFile> file;  // none for a folder
  Timestamps timestamps;
  std::vector<DeadProperty> dead_properties;
  std::vector<AclEntry> acl;
};

struct AddressBookPreferences {
  uint32_t account_id = 0;
  std::string name;
  std::optional<std::string> description;
  uint32_t sort_order = 0;
};

struct AddressBook {
  std::string name;
  std::vector<AddressBookPreferences> preferences;
  std::vector<uint32_t> subscribers;
  std::vector<DeadProperty> dead_properties;
  std::vector<AclEntry> acl;
  Timestamps timestamps;
};

struct DefaultAlert {
  std::string id;
  v016::quillet::ICalendarDuration offset;
  uint16_t flags = 0;
};

// A calendar's time zone: a known zone's number, a custom zone's
// components, or none (the variant index is the stored tag).
using TimeZoneChoice = std::variant<uint16_t, std::vector<v016::quillet::ICalendarComponent>, std::monostate>;

struct CalendarPreferences {
  uint32_t account_id = 0;
  std::string name;
  std::optional<std::string> description;
  uint32_t sort_order = 0;
  std::optional<std::string> color;
  uint16_t flags = 0;
  TimeZoneChoice time_zone = std::monostate{};
  std::vector<DefaultAlert> default_alerts;
};

struct Calendar {
  std::string name;
  std::vector<CalendarPreferences> preferences;
  std::vector<AclEntry> acl;
  uint64_t supported_components = 0;
  std::vector<DeadProperty> dead_properties;
  Timestamps timestamps;
};

struct ResourceName {
  std::string name;
  uint32_t container_id = 0;
};

// The time zone code of a time range: 0 to 596 a named zone, kNone none,
// otherwise a fixed offset of -1439 to +1439 minutes.
struct TimeZoneCode {
  static constexpr uint16_t kNone = 0x8000;
  // REQUIRES: -1439 <= minutes <= 1439.
  static constexpr uint16_t fixed_offset(int minutes) { return static_cast<uint16_t>(0x8000 | (minutes + 1440)); }
};

struct TimeRange {
  uint16_t component = 0;
  uint16_t start_zone = TimeZoneCode::kNone;
  uint16_t end_zone = TimeZoneCode::kNone;
  int32_t duration = 0;
  std::string instances;  // the library's packed instance offsets
};

struct Alarm {
  uint16_t number = 0;
  uint16_t component = 0;
  uint8_t trigger_kind = 0;  // 0 start, 1 end, 2 UTC time, 3 floating time
  int64_t trigger_value = 0;
  uint8_t flag = 0;
};

struct EventData {
  std::vector<v016::quillet::ICalendarComponent> components;
  std::vector<TimeRange> time_ranges;
  std::vector<Alarm> alarms;
  int64_t base_time = 0;
  std::array<uint8_t, 8> further{};
};

struct EventPreferences {
  uint32_t account_id = 0;
  uint16_t flags = 0;
  std::vector<v016::quillet::ICalendarEntry> properties;
  std::vector<v016::quillet::ICalendarComponent> alerts;
};

struct CalendarEvent {
  std::vector<ResourceName> names;
  std::optional<std::string> display_name;
  EventData data;
  std::vector<EventPreferences> preferences;
  uint16_t flags = 0;
  std::vector<DeadProperty> dead_properties;
  uint32_t size = 0;
  Timestamps timestamps;
  std::optional<uint32_t> schedule_tag;
};

struct ContactCard {
  std::vector<ResourceName> names;
  std::optional<std::string> display_name;
  std::vector<v016::quillet::VCardEntry> card;
  std::vector<DeadProperty> dead_properties;
  Timestamps timestamps;
  uint32_t size = 0;
};

struct CalendarEventNotification {
  std::vector<v016::quillet::ICalendarComponent> components;
  std::optional<uint32_t> event_id;
  std::variant<uint32_t, std::string> changed_by;  // an account id or a text
  uint16_t flags = 0;
  uint32_t number = 0;
  Timestamps timestamps;
};

Result<Bytes> encode_file_node(const FileNode& value);
Result<Bytes> encode_address_book(const AddressBook& value);
Result<Bytes> encode_calendar(const Calendar& value);
Result<Bytes> encode_calendar_event(const CalendarEvent& value);
Result<Bytes> encode_contact_card(const ContactCard& value);
Result<Bytes> encode_calendar_event_notification(const CalendarEventNotification& value);

}  // namespace v016::store
