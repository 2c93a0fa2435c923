// Header names as compiled programs hold them: one of the known header names
// (recognised without regard to ASCII case), or any other valid name held as
// written. Also the syntax checks of header field names and of addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace v1::sieve {

inline constexpr std::size_t kKnownHeaderCount = 140;

struct HeaderName {
  std::optional<std::uint8_t> known;  // number of a known header name
  std::string name;                   // the text as written, when not known

  // A known name when `text` is one (any ASCII case), else `text` itself.
  static HeaderName parse(std::string_view text);
  // The canonical text of a known name, else the text as written.
  std::string_view text() const;

  friend bool operator==(const HeaderName&, const HeaderName&) = default;
};

std::optional<std::uint8_t> known_header(std::string_view text);

// At least one byte, every byte printable US-ASCII other than ':'.
bool is_valid_header_field_name(std::string_view text);

// The one-pass address check of constant addresses: an '@' after a letter or
// digit, a '.' after it, balanced angle brackets, quotes hiding both.
bool is_valid_address(std::string_view text);

}  // namespace v1::sieve
