// Reading a secret kept in an environment variable, for secret settings
// given as a variable name. Both registry versions resolve secrets this way.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace v1::registry::utils::secret {

// The variable's value, unchanged (white space and line breaks stay). The
// name is trimmed of white space at both ends first. Messages: "Variable
// name cannot be empty"; "Environment variable '<name>' not found" for a
// variable that is missing, empty or not UTF-8 (the trimmed name). Reads the
// process environment at the moment of the call.
std::expected<std::string, std::string> read_env_var(std::string_view name);

}  // namespace v1::registry::utils::secret
