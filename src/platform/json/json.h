// JSON values over nlohmann-json, with errors as values.
//
// Parsed objects keep their members in ascending byte order of the keys (the
// library's std::map), which is the order every writer of ours emits.
// Numbers keep their kind: integers (signed or unsigned) and floating point
// stay apart, so 5 and 5.0 are different values under strict_equal.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform::json {

using Json = nlohmann::json;

// Why a text is not a JSON value.
struct ParseError {
  std::string message;  // the reader's description, without position
  std::size_t offset;   // bytes read when the error was found (1-based)
  std::size_t line;     // 1-based line of that byte
  std::size_t column;   // 1-based byte column of that byte within its line

  // "<message> at line <line> column <column>"
  std::string text() const;
};

// Nesting deeper than this is refused, so that code walking a parsed value
// recursively cannot run out of stack.
inline constexpr std::size_t kMaxDepth = 128;

// Parses one JSON text (RFC 8259; no comments, no byte order mark; only
// whitespace around the value). A key given twice in one object keeps its
// last value. Nesting of arrays and objects deeper than `max_depth` levels fails
// with the message "recursion limit exceeded".
std::expected<Json, ParseError> parse(std::string_view text, std::size_t max_depth = kMaxDepth);

// Writes `value` compactly, or with `indent` spaces per level when indent >= 0
// is given. Fails (with the library's description) on strings that are not
// valid UTF-8.
std::expected<std::string, std::string> serialize(const Json& value);
std::expected<std::string, std::string> serialize_pretty(const Json& value, int indent = 2);

// Equality in which numbers compare by kind and value: integers equal
// integers of the same value whether stored signed or unsigned; floats equal
// floats; an integer never equals a float.
bool strict_equal(const Json& a, const Json& b);

// The member `key` of `object`, or null when `object` is not an object or has
// no such member.
const Json* find(const Json& object, std::string_view key);

}  // namespace platform::json
