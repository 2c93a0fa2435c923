// The error of the JSON readers: one message text, worded like the JSON
// facility's generic errors ("invalid type: ..., expected ...") or the
// readers' own ("invalid JMAP ID"). It names no line or column, since the
// readers work on parsed values.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/json/json_fwd.h"

namespace generic::registry {

struct ReadError {
  std::string message;

  const std::string& text() const { return message; }

  // What a JSON value is, as the messages name it: "null", "boolean `true`",
  // "integer `5`", "floating point `5.0`", "string \"x\"", "sequence", "map".
  static std::string describe(const platform::json::Json& v);

  static ReadError invalid_type(const platform::json::Json& found, std::string_view expected);
  static ReadError invalid_value(const platform::json::Json& found, std::string_view expected);
  static ReadError invalid_length(std::size_t n, std::string_view expected);
  static ReadError missing_field(std::string_view name);
  static ReadError duplicate_field(std::string_view name);
  // "unknown variant `x`, expected `A`", "... expected `A` or `B`",
  // "... expected one of `A`, `B`, `C`", or "... there are no variants".
  static ReadError unknown_variant(std::string_view name, std::span<const std::string_view> expected);
  static ReadError custom(std::string text) { return ReadError{std::move(text)}; }

  friend bool operator==(const ReadError&, const ReadError&) = default;
};

}  // namespace generic::registry
