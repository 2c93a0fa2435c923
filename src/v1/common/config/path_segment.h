// Percent-encoding of one URL path segment: ASCII letters, digits and
// ! $ & ' ( ) * + , - . : ; = @ _ ~ pass; every other byte becomes "%XX"
// (upper-case hex), so a non-ASCII character gives one triple per byte.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace v1::common::config {

// The input itself (no copy) when every byte passes, else the encoded text.
std::variant<std::string_view, std::string> encode_path_segment(std::string_view text);

}  // namespace v1::common::config
