// Resolution of a secret setting into its text: the value itself, the
// value of a named environment variable, or the text of a named file.
#pragma once

#include <expected>
#include <string>

#include "v016/registry/schema/shared.h"

namespace v016::registry::schema {

// Value: the stored text unchanged. EnvironmentVariable: the variable's value
// ("Variable name cannot be empty", "Environment variable '<name>' not
// found" when unset, empty or not UTF-8). File: the file's text without
// trailing white space ("File path cannot be empty", "Failed to read secret
// from file '<path>': <reason>", "Secret in file '<path>' is empty"). Names
// and paths are trimmed first. The file is read on the caller's thread.
std::expected<std::string, std::string> resolve(const SecretKey& secret);

}  // namespace v016::registry::schema
