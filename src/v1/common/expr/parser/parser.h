// ExpressionParser: an operator-precedence (shunting-yard) parser from the
// tokens of one text to its postfix Expression. It checks call argument
// counts, turns brackets into array literals or index operations and places
// a jump item after the left operand of every "&&" and "||".
//
// One parser serves every text of a setting; its buffers are emptied, not
// freed, between texts.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "v1/common/expr/expression.h"
#include "v1/common/expr/token.h"
#include "v1/common/expr/tokenizer/tokenizer.h"

namespace v1::common::expr::parser {

// The ids of the bracket pseudo-functions, named "array" in error texts.
inline constexpr std::uint32_t kArrayFunction = 4294967294u;
inline constexpr std::uint32_t kIndexFunction = 4294967295u;

class ExpressionParser {
 public:
  // Drains `tokens`; the Expression or the first error text (a tokenizer
  // text unchanged).
  std::expected<Expression, std::string> parse(tokenizer::Tokenizer& tokens);

 private:
  struct Entry {
    Token token;
    bool jump = false;
    std::size_t jump_position = 0;
  };
  bool top_is_operator() const;
  void pop_operator();
  void pop_operators(int min_precedence);
  void count_operand();
  std::expected<void, std::string> close(Token::Kind opener);

  std::vector<ExpressionItem> output_;
  std::vector<Entry> stack_;
  std::vector<std::int32_t> counters_;
};

}  // namespace v1::common::expr::parser
