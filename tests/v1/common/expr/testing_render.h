// Short text forms of tokens and items, so case tables can state whole
// sequences in one line: "var:61", "int:1", "float:1.5", "text:a",
// "const:3", "bin:4", "un:1", "jump:0/2", "call:0/1", "array:3", "index",
// "regex:a+", "setting:399", "named:x", "num:1", "fn:count/0/1", "(", ")",
// "[", "]", ",".
#pragma once

#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "v1/common/expr/expression.h"
#include "v1/common/expr/token.h"

namespace v1::common::expr::testing {

inline std::string render(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return "text:" + *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return fmt::format("int:{}", *i);
  if (auto* d = std::get_if<double>(&v)) return fmt::format("float:{}", *d);
  return fmt::format("const:{}", std::get<NamedConstant>(v).id);
}

inline std::string render(const Token& t) {
  using K = Token::Kind;
  switch (t.kind) {
    case K::Variable: return fmt::format("var:{}", t.id);
    case K::NamedVariable: return "named:" + t.name;
    case K::NumberedVariable: return fmt::format("num:{}", t.number);
    case K::Function: return fmt::format("fn:{}/{}/{}", t.name, t.number, t.args);
    case K::Constant: return render(t.value);
    case K::Setting: return fmt::format("setting:{}", t.id);
    case K::Regex: return "regex:" + t.pattern->text();
    case K::BinaryOperator: return fmt::format("bin:{}", t.op);
    case K::UnaryOperator: return fmt::format("un:{}", t.op);
    case K::OpenParen: return "(";
    case K::CloseParen: return ")";
    case K::OpenBracket: return "[";
    case K::CloseBracket: return "]";
    case K::Comma: return ",";
  }
  return "?";
}

inline std::string render(const ExpressionItem& i) {
  using K = ExpressionItem::Kind;
  switch (i.kind) {
    case K::Variable: return fmt::format("var:{}", i.id);
    case K::NamedVariable: return "named:" + i.name;
    case K::Setting: return fmt::format("setting:{}", i.id);
    case K::NumberedVariable: return fmt::format("num:{}", i.number);
    case K::Constant: return render(i.value);
    case K::BinaryOperator: return fmt::format("bin:{}", i.op);
    case K::UnaryOperator: return fmt::format("un:{}", i.op);
    case K::Regex: return "regex:" + i.pattern->text();
    case K::Jump: return fmt::format("jump:{}/{}", i.op, i.number);
    case K::FunctionCall: return fmt::format("call:{}/{}", i.number, i.args);
    case K::Index: return "index";
    case K::Array: return fmt::format("array:{}", i.number);
  }
  return "?";
}

template <class T>
std::string render_all(const std::vector<T>& xs) {
  std::string out;
  for (const T& x : xs) {
    if (!out.empty()) out += ' ';
    out += render(x);
  }
  return out;
}

}  // namespace v1::common::expr::testing
