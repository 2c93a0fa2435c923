// Decoding of the values of a version 1 change log (subspace "l"). All
// numbers are unsigned LEB128 of at most ten bytes, a tenth byte being 0 or 1.
//
//   change set  := flags:1 group(flags & 0x7F) [ext:1 (<= 3) group(ext)]
//   group       := count{per present part} ids{per present part}
//   plain ids   := delta from the previous id of the part (from 0), mod 2^64
//   paired ids  := high delta, zigzag low delta; (high << 32) | low, both
//                  halves mod 2^32; used for item parts when `pairs` is set
//
// Parts of the first group (flag bits 0..6): 0 inserted containers, 1
// updated containers, 2 changed containers, 3 deleted containers, 4
// inserted items, 5 updated items, 6 deleted items. The extension's bit 0 is
// part 7 (updated containers), bit 1 part 8 (updated items). With an
// extension both updated lists are sorted and cleared of duplicates;
// otherwise every list keeps its stored order. Nothing may follow.
//
//   vanished pairs   := { d count e{count} }*   first += d (carried across
//                       groups), second += e (from 0 per group); each e gives
//                       (first mod 2^32, second mod 2^32)
//   vanished strings := len bytes { prefix len bytes }*   front-coded UTF-8
//
// Any shortfall makes a value undecodable, but for one: a vanished-pairs
// value that ends inside a group's first number (or whose first number runs
// past ten bytes) ends there without error, as the version 1 server reads
// it; the decoder tells how many bytes it left unread, so that the caller
// can report the row. Vanished strings decode to at most
// kMaxVanishedNamesBytes bytes in all; a larger value is undecodable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/codec/cursor.h"
#include "v1/store/bytes.h"

namespace source_v1 {

struct DecodedChangeSet {
  std::vector<uint64_t> inserted;
  std::vector<uint64_t> updated;
  std::vector<uint64_t> deleted;
  std::vector<uint64_t> containers_inserted;
  std::vector<uint64_t> containers_updated;
  std::vector<uint64_t> containers_deleted;
  std::vector<uint64_t> containers_changed;
  friend bool operator==(const DecodedChangeSet&, const DecodedChangeSet&) = default;
};

// Reads one group: the counts of the parts whose bit is set in `parts` (bit
// i = part i, 0..8), then their ids, appending to the parts' lists. False
// when the input ends early or a number is malformed.
bool decode_change_lists(platform::codec::Cursor& in, uint16_t parts, bool pairs, DecodedChangeSet& out);

// The change set of a whole value, or none when it is malformed.
std::optional<DecodedChangeSet> decode_change_set(v1::store::ByteView value, bool pairs);

using VanishedPair = std::pair<uint32_t, uint32_t>;
using VanishedItems = std::variant<std::vector<VanishedPair>, std::vector<std::string>>;

// The most bytes the names of one vanished-strings value may decode to, far
// above any real row: front coding lets a small corrupt value name the same
// long text again and again.
inline constexpr std::size_t kMaxVanishedNamesBytes = std::size_t{16} << 20;

// `unread`, when given, receives the number of bytes after the last whole
// group that were left unread (0 when the value was read to its end).
std::optional<std::vector<VanishedPair>> decode_vanished_pairs(v1::store::ByteView value,
                                                               std::size_t* unread = nullptr);
std::optional<std::vector<std::string>> decode_vanished_strings(v1::store::ByteView value);

}  // namespace source_v1
