// Validation of ":regex" keys at compile time with a backtracking engine
// (PCRE2) under size limits; the compiled form is not kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace v1::sieve {

// Nothing when `pattern` compiles, else the engine's message.
std::optional<std::string> check_regex(std::string_view pattern);

}  // namespace v1::sieve
