// The one write of a command's whole output to standard output, made under
// the standard output stream's lock so that no other output interleaves.
#pragma once

#include <expected>
#include <string_view>
#include <system_error>

namespace migrate::commands {

// Writes all of `text` and flushes; the error is the operating system's.
std::expected<void, std::error_code> write_stdout(std::string_view text);

}  // namespace migrate::commands
