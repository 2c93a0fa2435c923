// Nested validators of version 1 archives, used by the version 1 stored
// types that embed these structures. Version 1 archives follow the version
// 0.16 rules (see archive_validator.h) without any alignment: every field
// follows the previous one directly. Each validator checks the structure at
// `pos` with the caller's validator state, claiming its out-of-line regions.
//
//   email address list := tag:u8 (0 absent | 1 present: list<EmailAddress>)
//     EmailAddress 17  := name_tag:u8 name:string (checked when present)
//                         address:string
//   Address 17         := address:string tag:u8 (1: list<Parameter> at 9)
//     Parameter 17     := name:string tag:u8 value:string (when present)
//   component list     := list<Component>
//     Component 25     := kind:u8 (0..15; 0: name string at 1)
//                         entries:list<Entry> at 9, children:list<u32> at 17
//     Entry 25         := property:u8 (0..78; 2: name string at 1)
//                         params:list<Parameter 31> at 9, values:list<Value 41> at 17
//     Parameter 31     := name:u8 (0..36; 0: name string at 1)
//                         kind:u8 at 9 (0..17), payload at 10
//     Value 41         := kind:u8 (0..19), payload at 1
//     Uri              := sub:u8 (0: data := tag:u8 type:string bytes:list<u8>
//                                 | 1: location string)
//     PartialDateTime 18 := year tag 0, month 3, day 5, hour 7, minute 9,
//                         second 11, tz hour 13, tz minute 15 (0|1 each),
//                         tz_minus:bool 17
//     Duration 21      := negative:bool, five u32
//     RecurrenceRule 106 (out of line, reached by a bare relptr):
//                         freq:u8 (0..6) until:optional<PartialDateTime> at 1,
//                         count tag 20, interval tag 25, lists at 28..92
//                         (byday items of 4: ordwk tag 0, weekday 3 (0..6)),
//                         optional weekday at 100, scale at 102 (0..4),
//                         skip at 104 (0..2)
//
// Byte bounds of the keyword kinds are listed in v1_archive_checks.cc.
#pragma once

#include <cstddef>

#include "generic/store/archive_validator.h"

namespace v1::store {

using generic::store::ArchiveValidator;

// An optional list of version 1 e-mail addresses (9 bytes at `pos`).
void check_v1_email_address_list(ArchiveValidator& v, std::size_t pos);

// A version 1 submission address with its parameters (17 bytes at `pos`).
void check_v1_address(ArchiveValidator& v, std::size_t pos);

// A list field (8 bytes at `pos`) of version 1 calendar component entries.
void check_v1_component_list(ArchiveValidator& v, std::size_t pos);

}  // namespace v1::store
