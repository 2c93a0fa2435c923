// Token: one lexical unit of an expression text, with every name already
// resolved (tokenizer/tokenizer.h). Only the fields of the token's kind carry
// meaning.
#pragma once

#include <cstdint>
#include <string>

#include "v1/common/expr/pattern.h"
#include "v1/common/expr/value.h"

namespace v1::common::expr {

enum class BinaryOp : std::uint8_t {
  Add = 0, Subtract = 1, Multiply = 2, Divide = 3, And = 4, Or = 5, Xor = 6,
  Equal = 7, NotEqual = 8, Less = 9, LessOrEqual = 10, Greater = 11, GreaterOrEqual = 12,
};
enum class UnaryOp : std::uint8_t { Not = 0, Minus = 1 };

struct Token {
  enum class Kind : std::uint8_t {
    Variable = 0, NamedVariable = 1, NumberedVariable = 2, Function = 3, Constant = 4, Setting = 5,
    Regex = 6, BinaryOperator = 7, UnaryOperator = 8, OpenParen = 9, CloseParen = 10,
    OpenBracket = 11, CloseBracket = 12, Comma = 13,
  };

  Kind kind = Kind::Comma;
  std::uint16_t id = 0;        // Variable, Setting
  std::uint32_t number = 0;    // NumberedVariable; Function: its id
  std::uint32_t args = 0;      // Function: expected argument count
  std::string name{};          // NamedVariable, Function
  Value value{};               // Constant
  PatternRef pattern{};        // Regex
  std::uint8_t op = 0;         // BinaryOperator, UnaryOperator: the operator code

  static Token simple(Kind kind) { return Token{.kind = kind}; }
  static Token binary(BinaryOp op) { return Token{.kind = Kind::BinaryOperator, .op = std::uint8_t(op)}; }
  static Token unary(UnaryOp op) { return Token{.kind = Kind::UnaryOperator, .op = std::uint8_t(op)}; }
  static Token constant(Value v) { return Token{.kind = Kind::Constant, .value = std::move(v)}; }
};

}  // namespace v1::common::expr
