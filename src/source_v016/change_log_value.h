// Decoding of the values of version 0.16 change-log rows (subspace 'l').
// The row's collection byte and the value's length choose the form:
//
//   empty value           := (nothing)                       any collection
//   change set            := count:leb128 * 7  id:leb128 * (sum of counts)
//                            collections 0..127 and 255
//   vanished ids          := id:u64be *                      collection 251
//   vanished names        := (utf8 0x00)+                    128..254 but 251
//
// The seven lists of a change set, in stored order: container_inserted,
// container_updated, child_updated, container_deleted, inserted, updated,
// deleted. A number takes at most 10 bytes; of the tenth only its lowest
// bit counts (bit 63) and one with bit 7 set is invalid. Bytes after the
// seventh list are ignored. A names value must end in 0x00; it is cut at
// every 0x00, so 61 00 00 holds "a" and "" and 00 holds one empty name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v016/store/bytes.h"
#include "v016/store/change_log.h"

namespace source_v016 {

using v016::store::ByteView;

// A change set as read back, and its decoder: the store's change-set
// codec (v016/store/change_log.h).
using v016::store::DecodedChangeSet;
using v016::store::decode_change_set;

// The content of a vanished row: ids (collection 251) or names.
using VanishedItems = std::variant<std::vector<uint64_t>, std::vector<std::string>>;

// The vanished ids (collection 251) or names (any other collection) of a
// non-empty value, or nothing for an invalid value.
std::optional<VanishedItems> split_nul_strings(uint8_t collection, ByteView value);

}  // namespace source_v016
