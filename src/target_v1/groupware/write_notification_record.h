// The stored form of a calendar event notification:
//
//   record (field 50, 56-byte root last, then check:u32be 0xA0) :=
//     event_id:opt<u32> changed_by:choice(0 account:u32 00*4 | 1 text)
//     numbers:list<u32> numbers:list<u32> (both empty) first second:u64
//     text_size:u32 change_hash:u32 flags:u16
//   data (field 1, wrapped by groupware_stored_value.h, dictionary 2) :=
//     form:u8=1 message:list<component> second:opt<list<component>> (absent)
//     event:opt<list<component>>                       (27-byte root last)
//   change hash := low32(XXH3-64(changed_by_bytes numbers eventid first
//                  second text_size flags count)) ^ low32(XXH3-64(data))
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v1/common/storage/index_builder.h"
#include "v1/quillet/icalendar.h"
#include "v1/store/bytes.h"
#include "v1/store/store_error.h"
#include "v1/store/write_batch.h"

namespace target_v1::groupware {

inline constexpr std::size_t kNotificationDataRoot = 27;
inline constexpr uint8_t kNotificationDictionary = 2;

struct NotificationRecord {
  std::optional<uint32_t> event_id;
  std::variant<uint32_t, std::string> changed_by;
  uint64_t first = 0;
  uint64_t second = 0;
  uint32_t text_size = 0;
  uint32_t change_hash = 0;
  uint16_t flags = 0;

  std::expected<v1::store::Bytes, std::string> archive() const;
  // The hash of the record's fields (change hash without the data).
  uint32_t field_hash() const;
  std::vector<v1::common::storage::IndexItem> index_items() const;
};

// The archive of the data (form 1).
std::expected<v1::store::Bytes, std::string> archive_notification_data(const v1::quillet::ICalendar& message,
                                                                       const std::optional<v1::quillet::ICalendar>& event);

// The text sizes of the message and of the event copy, each counted when
// it holds a component.
uint32_t notification_text_size(const v1::quillet::ICalendar& message,
                                const std::optional<v1::quillet::ICalendar>& event);

// Sets the record (field 50) and the data bytes (field 1) of the current
// document; "store.deserialize-error" when the record does not archive.
v1::store::Result<void> set_notification(const NotificationRecord& record, v1::store::Bytes data,
                                         v1::store::WriteBatch& batch);

}  // namespace target_v1::groupware
