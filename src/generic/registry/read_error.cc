#include "generic/registry/read_error.h"
#include "platform/json/json.h"

#include <fmt/format.h>

namespace generic::registry {

using platform::json::Json;

std::string ReadError::describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float: {
      std::string s = fmt::format("{}", v.get<double>());
      if (s.find_first_of(".eEni") == std::string::npos) s += ".0";
      return fmt::format("floating point `{}`", s);
    }
    case Json::value_t::string: return fmt::format("string {}", v.dump());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

ReadError ReadError::invalid_type(const Json& found, std::string_view expected) {
  return {fmt::format("invalid type: {}, expected {}", describe(found), expected)};
}

ReadError ReadError::invalid_value(const Json& found, std::string_view expected) {
  return {fmt::format("invalid value: {}, expected {}", describe(found), expected)};
}

ReadError ReadError::invalid_length(std::size_t n, std::string_view expected) {
  return {fmt::format("invalid length {}, expected {}", n, expected)};
}

ReadError ReadError::missing_field(std::string_view name) { return {fmt::format("missing field `{}`", name)}; }

ReadError ReadError::duplicate_field(std::string_view name) {
  return {fmt::format("duplicate field `{}`", name)};
}

ReadError ReadError::unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  std::string out = fmt::format("unknown variant `{}`, ", name);
  if (expected.empty()) return {out + "there are no variants"};
  if (expected.size() == 1) return {out + fmt::format("expected `{}`", expected[0])};
  if (expected.size() == 2) return {out + fmt::format("expected `{}` or `{}`", expected[0], expected[1])};
  out += "expected one of ";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format("`{}`", expected[i]);
  }
  return {out};
}

}  // namespace generic::registry
