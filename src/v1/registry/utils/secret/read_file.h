// Reading a secret kept in a file, for secret settings given as a file path.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace v1::registry::utils::secret {

// The file's text without trailing white space (leading and inner white
// space stay). The path is trimmed of white space at both ends first.
// Messages: "File path cannot be empty"; "Failed to read secret from file
// '<path>': <reason>" (the reason is the system's text, or "stream did not
// contain valid UTF-8"); "Secret in file '<path>' is empty". The messages
// never hold the secret. Blocks the caller while the file is read.
std::expected<std::string, std::string> read_file(std::string_view path);

}  // namespace v1::registry::utils::secret
