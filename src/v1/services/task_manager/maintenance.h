// The account quota recount: the account's stored objects of the
// collections that count toward its quota are read, sizes and counts added
// up, and five counters set afresh in one batch (each cleared, then its
// total added), so a second run over unchanged data writes the same values.
//
//   e-mail          p A 00 50 D  message data: size to used bytes, +1 e-mails
//   calendar .. submission, in the order 8 9 13 10 11 12 5 4:
//                   p A C 50 D   stored value block of the collection's object
//   storage metadata             account_metadata_size, to used bytes
//
//   n 02 A 00 e-mails   n 02 A 02 submissions   n 02 A 08 calendar events
//   n 02 A 09 calendar event notifications      n 03 A used bytes
//
// Each archived object is read by the code that owns its type (the size
// readers of v1/store/scan_callbacks.h): Sieve scripts by the mail code,
// calendars, events, address books, cards, file nodes and notifications by
// the groupware code. An object that does not read fails the recount before
// any counter changes.
#pragma once

#include <cstdint>

#include "v1/store/store.h"

namespace v1::services::task_manager::maintenance {

struct QuotaTotals {
  uint64_t used_bytes = 0;
  uint64_t emails = 0;
  uint64_t calendar_events = 0;
  uint64_t calendar_event_notifications = 0;
  uint64_t email_submissions = 0;
  friend bool operator==(const QuotaTotals&, const QuotaTotals&) = default;
};

// Reads the totals without writing.
v1::store::Result<QuotaTotals> tally(const v1::store::Store& store, uint32_t account_id);

// Recounts the account's quota counters.
v1::store::Result<void> scan(const v1::store::Store& store, uint32_t account_id);

}  // namespace v1::services::task_manager::maintenance
