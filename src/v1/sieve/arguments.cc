// The shared argument readers of commands and tests: strings, string lists,
// constant strings, bounded numbers and assignment targets.
#include "platform/try.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

bool is_string(const LocatedToken& t) {
  return t.token.kind == TokenKind::ConstantString || t.token.kind == TokenKind::VariableString;
}

}  // namespace

CompileError expected_error(const LocatedToken& token, std::string expected) {
  return CompileError::at(token.line_num, token.line_pos, ErrorType::unexpected_token(std::move(expected), to_text(token.token)));
}

CompileError token_error(const LocatedToken& token, ErrorType type) {
  return CompileError::at(token.line_num, token.line_pos, std::move(type));
}

CompileError missing_tag(const LocatedToken& token, std::string tag) {
  return token_error(token, ErrorType::with_text(ErrorKind::MissingTag, std::move(tag)));
}

CompileError CompilerState::end_of_input() const {
  return CompileError::at(tokenizer.line(), tokenizer.column(), ErrorType::of(ErrorKind::UnexpectedEOF));
}

std::expected<LocatedToken, CompileError> CompilerState::next_token_required() {
  auto next = tokenizer.next_token();
  if (!next) return std::unexpected(next.error());
  if (!*next) return std::unexpected(end_of_input());
  return std::move(**next);
}

std::expected<Value, CompileError> CompilerState::parse_string_from(LocatedToken token) {
  if (token.token.kind == TokenKind::ConstantString) {
    if (token.token.number) return Value{ConstantNumber{*token.token.number}};
    return Value{ConstantText{std::move(token.token.text)}};
  }
  if (token.token.kind == TokenKind::VariableString) {
    auto v = parse_string(token.token.text);
    if (!v) return std::unexpected(token_error(token, v.error()));
    return std::move(*v);
  }
  return std::unexpected(expected_error(token, "string"));
}

std::expected<std::vector<Value>, CompileError> CompilerState::parse_string_list_items() {
  std::vector<Value> out;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Comma) continue;
    if (is_string(t)) {
      TW_TRY(Value v, parse_string_from(std::move(t)));
      out.push_back(std::move(v));
      continue;
    }
    if (t.token.kind == TokenKind::RightBracket && !out.empty()) {
      out.shrink_to_fit();
      return out;
    }
    return std::unexpected(expected_error(t, "string or string list"));
  }
}

std::expected<Value, CompileError> CompilerState::parse_string_argument() {
  TW_TRY(LocatedToken t, next_token_required());
  if (is_string(t)) return parse_string_from(std::move(t));
  if (t.token.kind != TokenKind::LeftBracket) return std::unexpected(expected_error(t, "string"));
  TW_TRY(std::vector<Value> items, parse_string_list_items());
  if (items.size() != 1) return std::unexpected(expected_error(t, "string"));
  return std::move(items[0]);
}

std::expected<std::vector<Value>, CompileError> CompilerState::parse_strings() {
  TW_TRY(LocatedToken t, next_token_required());
  if (t.token.kind == TokenKind::LeftBracket) return parse_string_list_items();
  if (!is_string(t)) return std::unexpected(expected_error(t, "'[' or string"));
  return parse_strings_from(std::move(t));
}

std::expected<std::vector<Value>, CompileError> CompilerState::parse_strings_from(LocatedToken token) {
  if (token.token.kind == TokenKind::LeftBracket) return parse_string_list_items();
  TW_TRY(Value v, parse_string_from(std::move(token)));
  std::vector<Value> out;
  out.push_back(std::move(v));
  return out;
}

std::expected<Value, CompileError> CompilerState::parse_compiled_string_from(LocatedToken token) {
  TW_TRY(Value v, parse_string_from(std::move(token)));
  return compile_value(std::move(v));
}

std::expected<Value, CompileError> CompilerState::parse_compiled_string() {
  TW_TRY(Value v, parse_string_argument());
  return compile_value(std::move(v));
}

std::expected<std::string, CompileError> CompilerState::parse_constant_string() {
  TW_TRY(LocatedToken t, next_token_required());
  if (t.token.kind == TokenKind::ConstantString) return to_text(t.token);
  if (t.token.kind != TokenKind::LeftBracket) return std::unexpected(expected_error(t, "constant string"));
  std::optional<std::string> candidate;
  while (true) {
    TW_TRY(LocatedToken item, next_token_required());
    if (item.token.kind == TokenKind::ConstantString) {
      candidate = to_text(item.token);
      continue;
    }
    if (item.token.kind == TokenKind::RightBracket && candidate) return std::move(*candidate);
    return std::unexpected(expected_error(item, "constant string"));
  }
}

std::expected<std::vector<std::string>, CompileError> CompilerState::parse_constant_strings() {
  TW_TRY(LocatedToken t, next_token_required());
  if (t.token.kind == TokenKind::ConstantString) return std::vector<std::string>{to_text(t.token)};
  if (t.token.kind != TokenKind::LeftBracket) return std::unexpected(expected_error(t, "'[' or constant string"));
  std::vector<std::string> out;
  while (true) {
    TW_TRY(LocatedToken item, next_token_required());
    if (item.token.kind == TokenKind::Comma) continue;
    if (item.token.kind == TokenKind::ConstantString) {
      out.push_back(to_text(item.token));
      continue;
    }
    if (item.token.kind == TokenKind::RightBracket && !out.empty()) return out;
    return std::unexpected(expected_error(item, "constant string"));
  }
}

std::expected<std::uint64_t, CompileError> CompilerState::parse_number(std::uint64_t bound) {
  TW_TRY(LocatedToken t, next_token_required());
  if (t.token.kind != TokenKind::BareNumber) return std::unexpected(expected_error(t, "number"));
  if (t.token.bare < bound) return t.token.bare;
  return std::unexpected(expected_error(t, "number lower than " + std::to_string(bound)));
}

std::expected<Variable, CompileError> CompilerState::parse_variable_name_from(LocatedToken token, bool provisional) {
  if (token.token.kind != TokenKind::ConstantString)
    return std::unexpected(token_error(token, ErrorType::of(ErrorKind::ExpectedConstantString)));
  auto v = parse_assignable_variable(to_text(token.token), provisional);
  if (!v) return std::unexpected(token_error(token, v.error()));
  return std::move(*v);
}

}  // namespace v1::sieve
