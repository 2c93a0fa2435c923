// The JSON value type and the error of the JSON reader, without the JSON
// library's definitions: headers that only name Json in signatures (or hold
// a ParseError) include this; code that builds, reads or walks values
// includes platform/json/json.h.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform::json {

using Json = nlohmann::json;

class DuplicateKeys;

// Why a text is not a JSON value.
struct ParseError {
  std::string message;  // the reader's description, without position
  std::size_t offset;   // bytes read when the error was found (1-based)
  std::size_t line;     // 1-based line of that byte
  std::size_t column;   // 1-based byte column of that byte within its line

  // "<message> at line <line> column <column>"
  std::string text() const;
};

}  // namespace platform::json
