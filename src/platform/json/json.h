// JSON values over nlohmann-json, with errors as values.
//
// Parsed objects keep their members in ascending byte order of the keys (the
// library's std::map), which is the order every writer of ours emits.
// Numbers keep their kind: integers (signed or unsigned) and floating point
// stay apart, so 5 and 5.0 are different values under strict_equal.
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/json_fwd.h"

namespace platform::json {

// Nesting deeper than this is refused, so that code walking a parsed value
// recursively cannot run out of stack.
inline constexpr std::size_t kMaxDepth = 128;

// Parses one JSON text (RFC 8259; no comments, no byte order mark; only
// whitespace around the value). A key given twice in one object keeps its
// last value. Nesting of arrays and objects deeper than `max_depth` levels fails
// with the message "recursion limit exceeded".
std::expected<Json, ParseError> parse(std::string_view text, std::size_t max_depth = kMaxDepth);

// The keys that objects of a parsed text held more than once. The parsed
// value keeps only the last of them; readers that must refuse a repeated
// member (a struct field given twice) ask here.
class DuplicateKeys {
 public:
  // The repeated keys of `object` (a value inside the parsed result), each
  // once, in the order of their second occurrence.
  std::span<const std::string> of(const Json& object) const;
  bool contains(const Json& object, std::string_view key) const;
  bool empty() const { return by_object_.empty(); }

 private:
  friend std::expected<Json, ParseError> parse(std::string_view, DuplicateKeys&, std::size_t);
  // Keyed by the object's member map, which keeps its address when the
  // parsed value is moved.
  std::map<const Json::object_t*, std::vector<std::string>> by_object_;
};

// As parse, and records the keys given more than once in one object.
std::expected<Json, ParseError> parse(std::string_view text, DuplicateKeys& duplicates,
                                      std::size_t max_depth = kMaxDepth);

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
