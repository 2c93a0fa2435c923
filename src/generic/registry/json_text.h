// A scanner of one JSON text that hands its parts to the caller in document
// order, for readers whose result depends on that order or on members given
// twice (the parsed values of platform/json keep neither). Errors carry the
// registry reader's wording and the position suffix " at line L column C":
// L counts lines from 1, C the bytes of that line up to the position (0 at
// the start of a line).
//
//   value  := ws (object | array | string | number | "true" | "false" | "null") ws
//   object := '{' ws (string ws ':' value (',' ws string ws ':' value)*)? '}'
//   array  := '[' ws (value (',' value)*)? ']'
//
// Containers nest at most 127 levels deep ("recursion limit exceeded").
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generic/registry/read_error.h"
#include "platform/json/json.h"

namespace generic::registry::json_text {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Skips white space (space, tab, line feed, carriage return) and returns
  // the next byte without taking it; nothing at the end of the text.
  std::optional<char> peek();
  void eat() { ++index_; }
  // Bytes taken so far.
  std::size_t position() const { return index_; }
  std::string_view text() const { return text_; }

  // The error positioned after the bytes taken so far.
  ReadError error(ReadError e) const;
  ReadError error(std::string_view message) const { return error(ReadError::custom(std::string(message))); }
  // The error positioned at the next byte (counted as taken).
  ReadError peek_error(std::string_view message) const;

  // One whole value at the current position.
  std::expected<platform::json::Json, ReadError> value();
  // The rest of a string whose opening quote was taken.
  std::expected<std::string, ReadError> string_rest();
  // A value expected to be a string: its text, or the invalid-type error
  // naming `expected` for any other value (which is taken, apart from an
  // array or object).
  std::expected<std::string, ReadError> string_value(std::string_view expected);

  // Opens a container whose bracket is next; fails past the nesting limit.
  std::optional<ReadError> enter();
  void leave() { --depth_; }

  // Between the members of an object (`first`: none read yet): true when
  // another member follows (its key is next), false at the closing brace
  // (not taken).
  std::expected<bool, ReadError> next_member(bool& first);
  // The separator of a key and its value.
  std::optional<ReadError> colon();
  // Between the elements of an array: true when another element follows.
  std::expected<bool, ReadError> next_element(bool& first);
  // Takes the closing bracket of an array whose elements were all read.
  std::optional<ReadError> end_array();

  // Fails with "trailing characters" unless only white space is left.
  std::optional<ReadError> end();

 private:
  ReadError at(std::string message, std::size_t index) const;
  std::optional<ReadError> ident(std::string_view rest);
  std::expected<platform::json::Json, ReadError> number(bool negative);
  std::expected<platform::json::Json, ReadError> object();
  std::expected<platform::json::Json, ReadError> array();
  std::optional<ReadError> hex4(std::uint32_t& out);

  std::string_view text_;
  std::size_t index_ = 0;
  std::size_t depth_ = 0;
};

// A member or element of a tagged value's body. An object or array value is
// parsed once more by the platform reader, which notes the keys its objects
// give twice (`duplicates`, null when there are none), so that nested
// settings refuse a repeated field as well.
struct TaggedPart {
  std::string key;  // empty for an element of the array form
  platform::json::Json value;
  std::shared_ptr<platform::json::DuplicateKeys> duplicates;
};

// A tagged value split into its variant and its body, in document order:
// the members other than "@type" (object form) or the elements after the
// name (array form).
struct Tagged {
  std::uint16_t variant = 0;
  std::vector<TaggedPart> parts;
  bool array = false;
};

// The variant a "@type" name selects, or the error naming the variants.
using VariantOf = std::expected<std::uint16_t, ReadError> (*)(std::string_view name);

// Scans one internally tagged value at the current position:
//
//   tagged := '{' member* '}'     -- "@type": name once, anywhere
//           | '[' name value* ']'
//
// The name is read as a string ("variant identifier") and looked up by
// `variant_of`, whose error is positioned after the name. "@type" missing or
// given twice is refused at the scanner's position; any other value is the
// invalid-type error expecting `expected`. Leaves the scanner after the
// closing bracket; trailing text is the caller's to check.
// REQUIRES: variant_of is not null.
std::expected<Tagged, ReadError> scan_tagged(Scanner& s, VariantOf variant_of, std::string_view expected);

}  // namespace generic::registry::json_text
