// TOML documents over toml++, with errors as values.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace platform::toml {

using Table = ::toml::table;

// Why a text is not a TOML document.
struct ParseError {
  std::string message;  // the reader's description, without position
  uint32_t line;        // 1-based
  uint32_t column;      // 1-based

  // "<message> at line <line> column <column>"
  std::string text() const;
};

// Parses a whole TOML document (TOML 1.0, UTF-8) into its root table.
std::expected<Table, ParseError> parse(std::string_view text);

// Writes `table` as a TOML document.
std::string serialize(const Table& table);

}  // namespace platform::toml
