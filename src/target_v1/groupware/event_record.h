// What the version 1 store keeps of one calendar event:
//
//   event data (field 1, wrapped with dictionary 2; 48-byte root last) :=
//     components:list<component> ranges:list<range> alarms:list<alarm>
//     base:i64 first_offset:u32 span:u32 users:list<user>
//   range (19) := component:u16 start_zone:u16 end_zone:u16 duration:i32
//                 flags:u8 instances:bytes
//   alarm (15) := alarm_index:u16 parent_index:u16 kind:u8
//                 (days:i32 seconds:i32 | unix:i64) flags:u16 (bit 0 e-mail)
//   user  (20) := account:u32 value:i64 properties:list<property>
//   property (32) := value:u32 code:u16 kind:u8 kind:u8 name:text
//                 first:bytes second:bytes
//   bytes := rel:i32 len:u32 (all zero when empty)
//
//   record (field 50, 68-byte root last, then check:u32be 00*8 0xE0) :=
//     names:list<name> uid:text display_name:opt<text> first_start:i64
//     span:u32 created modified:i64 size:u32 change_hash:u32 flags:u16
//     schedule_tag:opt<u32>
//   change hash := low32(XXH3-64(count:u32 (len:u64 bytes id:u32)* len:u64
//                  uid (01 len:u64 bytes | 00) first_start span created
//                  modified size flags & ~0x410 (01 tag:u32 | 00)))
//                  ^ low32(XXH3-64(wrapped event data))
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "target_v1/groupware/event_time_ranges.h"
#include "v1/quillet/icalendar.h"
#include "v1/store/bytes.h"

namespace target_v1::groupware {

inline constexpr uint8_t kEventDataDictionary = 2;
inline constexpr std::size_t kEventDataRoot = 48;

struct EventUserProperties {
  uint32_t account_id = 0;
  int64_t value = 0;
  // (value, code) of each property entry; their texts are empty.
  std::vector<std::pair<uint32_t, uint16_t>> entries;
};

struct EventData {
  const std::vector<v1::quillet::ICalendarComponent>* components = nullptr;
  const EventTimes* times = nullptr;
  std::vector<EventUserProperties> users;
};

std::expected<v1::store::Bytes, std::string> archive_event_data(const EventData& data);

// The stored flags: `flags` (with the dead-property bits merged) with the
// to-do, floating, alarm and classification bits set from the data.
uint16_t event_flags(uint16_t flags, const EventData& data);

// The text of the first UID of the first event, to-do, journal, free/busy
// or availability component that has one; empty without.
std::string event_uid(const std::vector<v1::quillet::ICalendarComponent>& components);

struct EventRecordName {
  std::string name;
  uint32_t calendar_id = 0;
};

struct CalendarEventRecord {
  std::vector<EventRecordName> names;
  std::string uid;
  std::optional<std::string> display_name;
  std::optional<uint32_t> schedule_tag;
  int64_t first_start = 0;
  uint32_t span = 0;
  int64_t created = 0;
  int64_t modified = 0;
  uint32_t size = 0;
  uint32_t change_hash = 0;
  uint16_t flags = 0;

  std::expected<v1::store::Bytes, std::string> archive() const;
  uint32_t field_hash() const;
};

}  // namespace target_v1::groupware
