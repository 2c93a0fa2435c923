// Readers of the plain (non-archived) record form: LEB128 numbers and texts.
//
//   number        := leb128 (at most 10 bytes; a tenth byte only 0 or 1)
//   text          := len:number bytes{len}                UTF-8
//   optional text := m:number (0 absent) bytes{m - 1}     UTF-8
//
// Failures carry no detail; callers turn them into their own errors. A
// failed number leaves the cursor where it began; a failed text leaves it
// after the length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codec/cursor.h"

namespace v1::store::plain {

std::optional<uint64_t> read_leb128(platform::codec::Cursor& cursor);
std::optional<std::string> read_text(platform::codec::Cursor& cursor);
// nullopt: failure; a present but empty outer optional: the field is absent.
std::optional<std::optional<std::string>> read_optional_text(platform::codec::Cursor& cursor);
std::optional<std::string> read_optional_text_or(platform::codec::Cursor& cursor, std::string_view fallback);

}  // namespace v1::store::plain
