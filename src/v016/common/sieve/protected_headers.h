// The header names that Sieve scripts may not change, from the configured
// list: a header the message parser knows, or a custom name as written.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "generic/email/mime/message.h"

namespace v016::common::sieve {

using ProtectedHeader = std::variant<generic::email::mime::HeaderName, std::string>;

// Empty entries and entries with a character other than an ASCII letter,
// digit, "-" or "_" are dropped without a message.
std::vector<ProtectedHeader> protected_header_names(const std::vector<std::string>& entries);

}  // namespace v016::common::sieve
