#include "platform/toml/toml.h"

#include <sstream>

#include <fmt/format.h>

namespace platform::toml {

std::string ParseError::text() const { return fmt::format("{} at line {} column {}", message, line, column); }

std::expected<Table, ParseError> parse(std::string_view text) {
  try {
    return ::toml::parse(text);
  } catch (const ::toml::parse_error& e) {
    return std::unexpected(
        ParseError{std::string(e.description()), e.source().begin.line, e.source().begin.column});
  } catch (const std::exception& e) {
    return std::unexpected(ParseError{e.what(), 0, 0});
  }
}

std::string serialize(const Table& table) {
  std::ostringstream out;
  out << table;
  return out.str();
}

}  // namespace platform::toml
