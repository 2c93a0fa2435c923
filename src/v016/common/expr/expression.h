// A compiled version 0.16 settings expression: a flat list of items in
// postfix order, as a stack machine would run them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace re2 {
class RE2;
}

namespace v016::common::expr {

enum class BinaryOp : std::uint8_t {
  kAdd = 0,
  kSubtract = 1,
  kMultiply = 2,
  kDivide = 3,
  kAnd = 4,
  kOr = 5,
  kXor = 6,
  kEqual = 7,
  kNotEqual = 8,
  kLess = 9,
  kLessEqual = 10,
  kGreater = 11,
  kGreaterEqual = 12,
};

enum class UnaryOp : std::uint8_t { kNot = 0, kMinus = 1 };

// Binding strength of a binary operator; higher binds tighter.
int precedence(BinaryOp op);

struct NamedConstant {
  std::uint16_t id = 0;
  friend bool operator==(const NamedConstant&, const NamedConstant&) = default;
};

// A literal: integer, float, text or named constant.
using Constant = std::variant<std::int64_t, double, std::string, NamedConstant>;

namespace item {
struct VariableRef {
  std::uint16_t id = 0;
  friend bool operator==(const VariableRef&, const VariableRef&) = default;
};
struct NamedValue {
  std::string name;
  friend bool operator==(const NamedValue&, const NamedValue&) = default;
};
struct SystemValue {
  std::uint16_t id = 0;
  friend bool operator==(const SystemValue&, const SystemValue&) = default;
};
struct CaptureRef {
  std::uint32_t group = 0;
  friend bool operator==(const CaptureRef&, const CaptureRef&) = default;
};
struct Literal {
  Constant value;
  friend bool operator==(const Literal&, const Literal&) = default;
};
struct Binary {
  BinaryOp op;
  friend bool operator==(const Binary&, const Binary&) = default;
};
struct Unary {
  UnaryOp op;
  friend bool operator==(const Unary&, const Unary&) = default;
};
// Two matches are equal when their patterns are.
struct RegexMatch {
  std::shared_ptr<const re2::RE2> regex;
  std::string pattern;
  friend bool operator==(const RegexMatch& a, const RegexMatch& b) { return a.pattern == b.pattern; }
};
struct JumpIf {
  bool value = false;
  std::uint32_t distance = 0;
  friend bool operator==(const JumpIf&, const JumpIf&) = default;
};
struct Call {
  std::uint32_t function = 0;
  std::uint32_t args = 0;
  friend bool operator==(const Call&, const Call&) = default;
};
struct Index {
  friend bool operator==(const Index&, const Index&) = default;
};
struct MakeArray {
  std::uint32_t count = 0;
  friend bool operator==(const MakeArray&, const MakeArray&) = default;
};
}  // namespace item

using ExprItem = std::variant<item::VariableRef, item::NamedValue, item::SystemValue, item::CaptureRef, item::Literal,
                              item::Binary, item::Unary, item::RegexMatch, item::JumpIf, item::Call, item::Index,
                              item::MakeArray>;

struct Expression {
  std::vector<ExprItem> items;
  bool empty() const { return items.empty(); }
  friend bool operator==(const Expression&, const Expression&) = default;
};

}  // namespace v016::common::expr
