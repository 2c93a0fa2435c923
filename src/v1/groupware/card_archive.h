// The stored card of a contact card: its parsed entries in the store's
// zero-copy archive (little-endian, unaligned; what a record refers to is
// laid before it, element data before the element array; empty lists all
// zero; texts as in v1/types/archived_string.h):
//
//   card       := list<entry>                                  (root, last)
//   entry (34) := group:opt<text> property:name params:list<param> values:list<value>
//   name   (9) := kind:u8 (known id + 1) | 0 text
//   param (18) := name:name kind:u8 payload(8)
//                 0 text | 1 u32 | 2 i64 | 3 bool:u8 | 4 value type | 5 type
//                 | 6 calscale | 7 level | 8 phonetic (keywords as u8)
//                 | 9 list<jscomp> | 10 null
//   jscomp (9) := 1 text (separator) | 0 first:u32 second:u32
//   value (19) := tag:u8 payload(18)
//                 0 text | 1 i64 | 2 f64 | 3 bool:u8 | 4 date_time
//                 | 5 content_type:opt<text> bytes:list<u8> | 6 sex | 7 gram
//                 gender | 8 kind (keywords as u8) | 9 list<text>
//   date_time (18) := year:opt<u16> (month day hour minute second tz_hour
//                 tz_minute):opt<u8> tz_minus:u8
//
// The contact writer stores what archive_card lays out; the v1 source reads
// it back with read_card_archive (the read is the exact inverse).
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "v1/quillet/vcard.h"
#include "v1/store/bytes.h"

namespace v1::groupware {

// Fails with the archive's message when a text is 2^30 bytes or longer or
// an offset does not fit 32 signed bits.
std::expected<v1::store::Bytes, std::string> archive_card(const v1::quillet::VCard& card);

// The card whose entry list is the 8-byte field at `root`. Every offset,
// text and member number is checked: a field outside the archive or after
// the field that refers to it, text that is not UTF-8, an unknown tag or
// member fails with a message naming what was wrong.
std::expected<v1::quillet::VCard, std::string> read_card_archive(v1::store::ByteView payload, std::size_t root);

}  // namespace v1::groupware
