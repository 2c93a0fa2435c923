// TOML documents over toml++, with errors as values.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "platform/toml/parse_error.h"

namespace platform::toml {

using Table = ::toml::table;

// Parses a whole TOML document (TOML 1.0, UTF-8) into its root table.
std::expected<Table, ParseError> parse(std::string_view text);

// Writes `table` as a TOML document.
std::string serialize(const Table& table);

}  // namespace platform::toml
