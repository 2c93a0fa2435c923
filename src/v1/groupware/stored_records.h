// Checks of the stored records of calendar events, contact cards and
// calendar event notifications, and the size each one carries. The layouts
// (little-endian, the root last; rules in stored_objects.h):
//   event record (68)  := names:list<name> uid:text display_name:opt<text>
//                         first_start:i64 span:u32 created modified:i64
//                         size:u32 change_hash:u32 flags:u16
//                         schedule_tag:opt<u32>
//   card record (51)   := names:list<name> uid:text display_name:opt<text>
//                         created modified:i64 size:u32 change_hash:u32
//                         flags:u16
//   notification (56)  := event_id:opt<u32> changed_by:choice(0 account:u32
//                         | 1 text; 9 bytes) list<u32> list<u8>
//                         created modified:i64 size:u32 (4 bytes) flags:u16
//   name (12)          := name:text container_id:u32
// A check refuses a root beyond the archive, a text or list that lies
// outside it or after the field, text that is not UTF-8 and an unknown tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "v1/store/bytes.h"

namespace v1::groupware {

inline constexpr std::size_t kEventRecordRootSize = 68;
inline constexpr std::size_t kCardRecordRootSize = 51;
inline constexpr std::size_t kNotificationRecordRootSize = 56;

// The size field of a record that checks; the check's message otherwise.
std::expected<uint32_t, std::string> stored_event_record_size(v1::store::ByteView archive);
std::expected<uint32_t, std::string> stored_card_record_size(v1::store::ByteView archive);
std::expected<uint32_t, std::string> stored_notification_record_size(v1::store::ByteView archive);

}  // namespace v1::groupware
