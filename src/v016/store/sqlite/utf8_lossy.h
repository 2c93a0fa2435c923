// Decoding bytes as UTF-8 without failing: each invalid sequence (its
// longest valid prefix, or one byte) becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace v016::store::sqlite {

std::string utf8_lossy(std::string_view bytes);

}  // namespace v016::store::sqlite
