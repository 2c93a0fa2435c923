#include "v1/common/expr/parser/parser.h"

#include <fmt/format.h>
#include <limits>

namespace v1::common::expr::parser {
namespace {

using TK = Token::Kind;
using IK = ExpressionItem::Kind;

int precedence(std::uint8_t op) {
  switch (BinaryOp(op)) {
    case BinaryOp::Multiply: case BinaryOp::Divide: return 7;
    case BinaryOp::Add: case BinaryOp::Subtract: return 6;
    case BinaryOp::Less: case BinaryOp::LessOrEqual: case BinaryOp::Greater: case BinaryOp::GreaterOrEqual: return 5;
    case BinaryOp::Equal: case BinaryOp::NotEqual: return 4;
    case BinaryOp::Xor: return 3;
    case BinaryOp::And: return 2;
    case BinaryOp::Or: return 1;
  }
  return 0;
}

std::int32_t saturating_add(std::int32_t v, std::int32_t d) {
  std::int32_t out;
  if (__builtin_add_overflow(v, d, &out))
    return d > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
  return out;
}

bool is_function(const Token& t, std::uint32_t id) { return t.kind == TK::Function && t.number == id; }

}  // namespace

bool ExpressionParser::top_is_operator() const {
  return !stack_.empty() &&
         (stack_.back().token.kind == TK::UnaryOperator || stack_.back().token.kind == TK::BinaryOperator);
}

void ExpressionParser::pop_operator() {
  Entry e = std::move(stack_.back());
  stack_.pop_back();
  if (e.token.kind == TK::UnaryOperator) {
    output_.push_back({.kind = IK::UnaryOperator, .op = e.token.op});
    return;
  }
  if (e.jump) output_[e.jump_position].number = std::uint32_t(output_.size() - e.jump_position);
  output_.push_back({.kind = IK::BinaryOperator, .op = e.token.op});
}

// Pops unary operators and binary ones of at least `min_precedence`.
void ExpressionParser::pop_operators(int min_precedence) {
  while (top_is_operator()) {
    const Token& t = stack_.back().token;
    if (t.kind == TK::BinaryOperator && precedence(t.op) < min_precedence) break;
    pop_operator();
  }
}

// A new operand (or call start): one more argument of the open call, and one
// more element of an array literal whose bracket is on top.
void ExpressionParser::count_operand() {
  if (!counters_.empty()) counters_.back() = saturating_add(counters_.back(), 1);
  if (stack_.size() >= 2 && is_function(stack_[stack_.size() - 2].token, kArrayFunction))
    ++stack_[stack_.size() - 2].token.args;
}

std::expected<void, std::string> ExpressionParser::close(TK opener) {
  pop_operators(0);
  if (stack_.empty() || stack_.back().token.kind != opener)
    return std::unexpected(std::string("Mismatched parentheses"));
  stack_.pop_back();
  if (stack_.empty()) return {};
  Token& top = stack_.back().token;
  auto pop_counter = [&](bool* was_empty = nullptr) {
    if (was_empty) *was_empty = counters_.empty();
    if (counters_.empty()) return 0;
    std::int32_t n = counters_.back();
    counters_.pop_back();
    return n;
  };
  switch (top.kind) {
    case TK::Regex: {
      bool empty = false;
      std::int32_t n = pop_counter(&empty);
      if (empty || n != 1) return std::unexpected(std::string("Expression function \"matches\" expected 2 arguments"));
      output_.push_back({.kind = IK::Regex, .pattern = std::move(top.pattern)});
      stack_.pop_back();
      break;
    }
    case TK::Setting:
      if (pop_counter() != 0) return std::unexpected(std::string("Expression function expected 1 argument"));
      output_.push_back({.kind = IK::Setting, .id = top.id});
      stack_.pop_back();
      break;
    case TK::Function: {
      std::int64_t n = pop_counter();
      if (n != std::int64_t(top.args)) {
        if (top.number == kIndexFunction) return std::unexpected(std::string("Missing array index"));
        return std::unexpected(
            fmt::format("Expression function {} expected {} arguments, got {}", top.name, top.args, n));
      }
      if (top.number == kIndexFunction)
        output_.push_back({.kind = IK::Index});
      else if (top.number == kArrayFunction)
        output_.push_back({.kind = IK::Array, .number = top.args});
      else
        output_.push_back({.kind = IK::FunctionCall, .number = top.number, .args = top.args});
      stack_.pop_back();
      break;
    }
    default:
      break;
  }
  return {};
}

std::expected<Expression, std::string> ExpressionParser::parse(tokenizer::Tokenizer& tokens) {
  output_.clear();
  stack_.clear();
  counters_.clear();
  bool operand = false;
  for (;;) {
    auto next = tokens.next();
    if (!next) return std::unexpected(std::move(next.error()));
    if (!*next) break;
    Token& t = **next;
    switch (t.kind) {
      case TK::Variable:
        count_operand();
        output_.push_back({.kind = IK::Variable, .id = t.id});
        operand = true;
        break;
      case TK::NamedVariable:
        count_operand();
        output_.push_back({.kind = IK::NamedVariable, .name = std::move(t.name)});
        operand = false;
        break;
      case TK::NumberedVariable:
        count_operand();
        output_.push_back({.kind = IK::NumberedVariable, .number = t.number});
        operand = false;
        break;
      case TK::Constant:
        count_operand();
        output_.push_back({.kind = IK::Constant, .value = std::move(t.value)});
        operand = false;
        break;
      case TK::Function: case TK::Setting: case TK::Regex:
        count_operand();
        counters_.push_back(0);
        stack_.push_back({std::move(t)});
        operand = false;
        break;
      case TK::OpenParen: case TK::UnaryOperator:
        stack_.push_back({std::move(t)});
        operand = false;
        break;
      case TK::BinaryOperator: {
        if (!counters_.empty()) counters_.back() = saturating_add(counters_.back(), -1);
        pop_operators(precedence(t.op));
        Entry e{std::move(t)};
        if (BinaryOp(e.token.op) == BinaryOp::And || BinaryOp(e.token.op) == BinaryOp::Or) {
          e.jump = true;
          e.jump_position = output_.size();
          output_.push_back({.kind = IK::Jump, .op = std::uint8_t(BinaryOp(e.token.op) == BinaryOp::Or ? 1 : 0)});
        }
        stack_.push_back(std::move(e));
        operand = false;
        break;
      }
      case TK::OpenBracket:
        if (operand) {
          counters_.push_back(1);
          stack_.push_back({Token{.kind = TK::Function, .number = kIndexFunction, .args = 2, .name = "array"}});
        } else {
          count_operand();
          counters_.push_back(0);
          stack_.push_back({Token{.kind = TK::Function, .number = kArrayFunction, .args = 0, .name = "array"}});
        }
        stack_.push_back({std::move(t)});
        operand = false;
        break;
      case TK::CloseParen: case TK::CloseBracket: {
        auto closed = close(t.kind == TK::CloseParen ? TK::OpenParen : TK::OpenBracket);
        if (!closed) return std::unexpected(std::move(closed.error()));
        operand = true;
        break;
      }
      case TK::Comma:
        pop_operators(0);
        operand = false;
        break;
    }
  }
  pop_operators(0);
  if (!stack_.empty()) return std::unexpected(std::string("Invalid token on the operator stack"));
  return Expression{std::vector<ExpressionItem>(output_.begin(), output_.end())};
}

}  // namespace v1::common::expr::parser
