// The compiled form of an expression argument: its items in postfix order
// (operands before their operator, arguments before their call). Item kinds
// are in their fixed order; the emitter writes them as value records.
#pragma once

#include <cstdint>
#include <expected>
#include <variant>
#include <vector>

#include "v1/sieve/compile_error.h"
#include "v1/sieve/value.h"

namespace v1::sieve {

struct CompilerState;

enum class BinaryOperator : std::uint8_t {
  Add = 0, Subtract, Multiply, Divide, And, Or, Xor, Equal, NotEqual, LessThan, LessEqual, GreaterThan, GreaterEqual,
};
enum class UnaryOperator : std::uint8_t { Not = 0, Minus = 1 };

struct ExprLocal {
  std::uint16_t index = 0;
  friend bool operator==(const ExprLocal&, const ExprLocal&) = default;
};
struct ExprMatch {
  std::uint8_t number = 0;
  friend bool operator==(const ExprMatch&, const ExprMatch&) = default;
};
struct ExprVariable {
  Variable variable;
  friend bool operator==(const ExprVariable&, const ExprVariable&) = default;
};
struct ExprText {
  std::uint32_t index = 0;  // in the constant-string table
  friend bool operator==(const ExprText&, const ExprText&) = default;
};
struct ShortCircuit {
  std::uint8_t op = 0;  // 0 And, 1 Or
  std::uint32_t distance = 0;
  friend bool operator==(const ShortCircuit&, const ShortCircuit&) = default;
};
struct FunctionCall {
  std::uint32_t id = 0;
  std::uint32_t arguments = 0;
  friend bool operator==(const FunctionCall&, const FunctionCall&) = default;
};
struct ArrayAccess {
  friend bool operator==(const ArrayAccess&, const ArrayAccess&) = default;
};
struct ArrayBuild {
  std::uint32_t count = 0;
  friend bool operator==(const ArrayBuild&, const ArrayBuild&) = default;
};

using ExpressionItem = std::variant<ExprLocal, ExprMatch, ExprVariable, std::int64_t, double, ExprText, BinaryOperator,
                                    UnaryOperator, ShortCircuit, FunctionCall, ArrayAccess, ArrayBuild>;

// Reads one string token and compiles its text as an expression. Faults of
// the text are InvalidExpression "<text>: <message>" at the string token.
std::expected<std::vector<ExpressionItem>, CompileError> parse_expression(CompilerState& state);

}  // namespace v1::sieve
