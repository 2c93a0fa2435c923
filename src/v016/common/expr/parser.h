// The compiler of version 0.16 settings expressions: text in, postfix items
// out, checking brackets and argument counts.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "v016/common/expr/expression.h"

namespace v016::common::expr::parser {

// Compiles `text`. An empty admitted set admits every variable (or named
// constant). Fails with the message of the first problem found.
std::expected<Expression, std::string> compile(std::string_view text, std::span<const std::uint16_t> variables,
                                               std::span<const std::uint16_t> constants);

}  // namespace v016::common::expr::parser
