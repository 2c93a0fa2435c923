// Small derived values of an imported message: identifier hashes, the first
// address of a header, and the sort keys of the sort-key row.
//
// Sort key rule: the display name, then the address, as one character
// stream; Unicode white space only makes a separator pending (written as one
// space before the next character, when the key is not empty and holds at
// most 39 bytes); every other character is upper-cased (a to z by clearing
// bit 5, others by the full Unicode mapping) and appended while its whole
// UTF-8 form fits in 40 bytes; the first character that does not fit ends
// the key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "v1/email/mime.h"

namespace v1::email::message {

inline constexpr std::size_t kSortKeyBytes = 40;

using IdHash = std::array<uint8_t, 16>;  // XXH3-128, big-endian

// Appends the hash of `id`; an empty id appends nothing.
void push_id_hash(std::string_view id, std::vector<IdHash>& hashes);

// A parser header number, or a name that no known number has (ASCII case
// ignored).
using HeaderSelector = std::variant<mime::HeaderName, std::string_view>;

// The display name and address of the first address of the last header of
// that name in the root part; nothing when absent or not an address list.
std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> last_header_address(
    HeaderSelector header, const mime::ParsedMessage& message, const mime::Part& root_part);

std::string address_sort_key(const std::optional<std::string>& name, const std::optional<std::string>& address);

}  // namespace v1::email::message
