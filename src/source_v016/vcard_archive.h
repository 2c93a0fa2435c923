// Checker and decoder of archived contact card entries.
//
//   Entry 40/4         optional 0: group text 4; property u8 12 (0..52;
//                      0: name text 16); list<Parameter 32/8> 24;
//                      list<Value 24/8> 32
//   Parameter 32/8     name u8 0 (0..27; 0: name text 4); kind u8 16 (0..10):
//                      0 text 20 | 1 u32 20 | 2 i64 24 | 3 bool 17 |
//                      4 value type u8 17 (0..14) | 5 TYPE u8 17 (0..31) |
//                      6 scale u8 17 (0..4) | 7 level u8 17 (0..5) |
//                      8 phonetic u8 17 (0..3) | 9 list<JsComp 12/4> 20 | 10
//   JsComp 12/4        tag u8 0: 0 u32 4, u32 8 | 1 text 4
//   Value 24/8         kind u8 0 (0..9): 0 text 4 | 1 i64 8 | 2 f64 8 |
//                      3 bool 1 | 4 DateTime 2 (the calendar record) |
//                      5 optional 4: text 8, byte list 16 | 6 u8 1 (0..4) |
//                      7, 8 u8 1 (0..5) | 9 list<text> 4
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "generic/store/archive_validator.h"
#include "v016/quillet/vcard.h"
#include "v016/store/bytes.h"

namespace source_v016 {

void check_vcard_entries(generic::store::ArchiveValidator& v, std::size_t pos);
std::optional<std::vector<v016::quillet::VCardEntry>> decode_vcard_entries(v016::store::ByteView payload,
                                                                           std::size_t pos);

}  // namespace source_v016
