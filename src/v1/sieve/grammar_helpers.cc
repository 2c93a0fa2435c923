// Small services of the command grammar: demanding one exact token, skipping
// an unknown command, and renumbering placeholder locals.
#include <cmath>

#include "platform/try.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

bool same_number(const Number& a, const Number& b) {
  const auto* ai = std::get_if<std::int64_t>(&a.value);
  const auto* bi = std::get_if<std::int64_t>(&b.value);
  if (ai && bi) return *ai == *bi;
  double x = ai ? static_cast<double>(*ai) : std::get<double>(a.value);
  double y = bi ? static_cast<double>(*bi) : std::get<double>(b.value);
  return x == y;
}

bool same_token(const Token& a, const Token& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TokenKind::ConstantString:
      if (a.number && b.number) return same_number(*a.number, *b.number);
      return !a.number && !b.number && a.text == b.text;
    case TokenKind::VariableString:
    case TokenKind::Unrecognized: return a.text == b.text;
    case TokenKind::BareNumber: return a.bare == b.bare;
    case TokenKind::Identifier:
    case TokenKind::Tag: return a.word == b.word;
    default: return true;
  }
}

void renumber(Value& value, std::uint16_t base) {
  if (auto* list = std::get_if<ValueList>(&value.v)) {
    renumber_locals(*list, base);
    return;
  }
  auto* variable = std::get_if<Variable>(&value.v);
  if (!variable) return;
  if (auto* local = std::get_if<LocalVariable>(variable); local && local->index > base)
    local->index = static_cast<std::uint16_t>(base + (0xFFFF - local->index));
}

}  // namespace

std::expected<void, CompileError> CompilerState::expect_token(const Token& expected) {
  TW_TRY(LocatedToken found, next_token_required());
  if (same_token(found.token, expected)) return {};
  return std::unexpected(expected_error(found, "'" + to_text(expected) + "'"));
}

std::expected<void, CompileError> CompilerState::skip_command() {
  std::uint32_t depth = 0;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::LeftBrace) {
      ++depth;
    } else if (t.token.kind == TokenKind::RightBrace) {
      if (depth == 0) return std::unexpected(expected_error(t, "instruction"));
      if (depth == 1) return {};
      --depth;
    } else if (t.token.kind == TokenKind::Semicolon && depth == 0) {
      return {};
    }
  }
}

void renumber_locals(std::vector<Value>& values, std::uint16_t base) {
  for (Value& v : values) renumber(v, base);
}

}  // namespace v1::sieve
