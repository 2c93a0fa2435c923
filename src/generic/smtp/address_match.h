// Address match patterns: an address that begins with, ends with or equals
// a lower-case text ("postmaster@*", "*@example.org", "a@example.org").
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace generic::smtp {

struct AddressMatch {
  enum class Kind : std::uint8_t { kStartsWith = 0, kEndsWith = 1, kEquals = 2 };
  Kind kind = Kind::kEquals;
  std::string text;

  // Fails with "Invalid address match value <entry>.".
  static std::expected<AddressMatch, std::string> parse(std::string_view entry);

  friend bool operator==(const AddressMatch&, const AddressMatch&) = default;
};

}  // namespace generic::smtp
