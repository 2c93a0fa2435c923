// Writing a file only its owner may read, such as the final report.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace migrate {

// Creates or truncates `path`, gives it mode 0600 (also when it existed with
// another mode), and writes all of `text`. The error is the operating
// system's, of the open, the mode change or the write; the file may then
// hold part of the text.
std::expected<void, std::error_code> write_private_file(const std::filesystem::path& path, std::string_view text);

}  // namespace migrate
