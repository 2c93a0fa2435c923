// The error of the TOML reader, without the TOML library: error types that
// hold one include this instead of platform/toml/toml.h.
#pragma once

#include <cstdint>
#include <string>

namespace platform::toml {

// Why a text is not a TOML document.
struct ParseError {
  std::string message;  // the reader's description, without position
  uint32_t line;        // 1-based
  uint32_t column;      // 1-based

  // "<message> at line <line> column <column>"
  std::string text() const;
};

}  // namespace platform::toml
