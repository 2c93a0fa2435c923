// Validators of the archived per-account objects of a version 1 store that
// are read without a check value: Sieve scripts, calendars, calendar
// events, address books, contact cards, file nodes and calendar event
// notifications. Each checks a whole payload (root at its end) for
// access(); the offsets are those of the archived roots:
//
//   5  Sieve script 99    0 text; 44 tag (1: 45, 54 bool tags; 63, 72, 81
//                         optional texts); 90 list<1>
//   8  calendar 49        0 text; 8 list<53> (4 text, 12 and 25 optional
//                         texts, 36 tag 0..2 (1: component list at 37),
//                         45 list<31> (0 text, 8 bool)); 16 list<12>
//   9  calendar event 68  0 list<12> (0 text); 8 text; 16 optional text;
//                         63 bool
//   10 address book 49    0 text; 8 list<25> (4 text, 12 optional text);
//                         16 list<4>; 25 list<12>
//   11 contact card 51    0 list<12> (0 text); 8 text; 16 optional text
//   12 file node 113      4 text; 12 tag 0..2 (1: 49 optional text, 58 bool;
//                         2: 13 text); 97 list<4>; 105 list<12>
//   13 calendar event notification 56   0 bool; 5 optional text; 14 list<4>;
//                         22 list<4>
//
// A failure's message is "failed without error information".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "v1/store/archive_access.h"

namespace v1::store {

struct StoredObjectCheck {
  std::size_t root_size = 0;
  PayloadCheck validate;
};

// The check of a collection's archived objects, or none for a collection
// this module does not validate.
std::optional<StoredObjectCheck> stored_object_check(uint8_t collection);

}  // namespace v1::store
