// Unicode case mapping for variable names and ":matches" keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace v1::sieve {

// Full Unicode lower-case mapping of UTF-8 text (root locale); ill-formed
// bytes come out as U+FFFD.
std::string unicode_lowercase(std::string_view text);
// ASCII letters lowered when the text is ASCII, else the full mapping.
std::string lowercase_name(std::string_view text);

// The characters of UTF-8 text as code points, ill-formed bytes as U+FFFD.
std::vector<std::uint32_t> code_points(std::string_view text);
// The case folding of a ":matches" literal under i;ascii-casemap: A-Z lowered,
// any other character with the Uppercase property replaced by its full
// lower-case mapping (one to three characters), everything else kept.
void fold_pattern_char(std::uint32_t c, std::vector<std::uint32_t>& out);
void append_utf8(std::string& out, std::uint32_t c);

}  // namespace v1::sieve
