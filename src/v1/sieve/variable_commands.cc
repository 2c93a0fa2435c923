// The commands that assign or evaluate values: set with its modifiers,
// global, and the expression commands let and eval.
#include <algorithm>

#include "platform/try.h"
#include "v1/sieve/case_map.h"
#include "v1/sieve/command_frame.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/expression.h"

namespace v1::sieve {
namespace {

// The modifier a tag of set names (":replace" aside), if any.
std::optional<ModifierKind> simple_modifier(const Token& token) {
  if (token.kind != TokenKind::Tag) return std::nullopt;
  switch (token.word) {
    case Word::Lower: return ModifierKind::Lower;
    case Word::Upper: return ModifierKind::Upper;
    case Word::Lowerfirst: return ModifierKind::LowerFirst;
    case Word::Upperfirst: return ModifierKind::UpperFirst;
    case Word::Quotewildcard: return ModifierKind::QuoteWildcard;
    case Word::Quoteregex: return ModifierKind::QuoteRegex;
    case Word::Encodeurl: return ModifierKind::EncodeUrl;
    case Word::Length: return ModifierKind::Length;
    default: return std::nullopt;
  }
}

bool is_variable_command_tag(const Token& token, Word word) { return token.kind == TokenKind::Tag && token.word == word; }

}  // namespace

std::expected<void, CompileError> parse_set_command(CompilerState& state) {
  TW_CHECK(check_capability(state, Capability(CapabilityKind::Variables), state.command_token));
  std::vector<Modifier> modifiers;
  std::optional<Variable> name;
  bool local = false;
  while (true) {
    TW_TRY(LocatedToken t, state.next_token_required());
    if (auto kind = simple_modifier(t.token)) {
      // A repeated modifier is ignored.
      if (std::none_of(modifiers.begin(), modifiers.end(), [&](const Modifier& m) { return m.kind == *kind; }))
        modifiers.push_back(Modifier{*kind, {}});
    } else if (is_variable_command_tag(t.token, Word::Replace)) {
      Modifier replace{ModifierKind::Replace, {}};
      for (int i = 0; i < 2; ++i) {
        TW_TRY(LocatedToken part, state.next_token_required());
        TW_TRY(Value v, state.parse_compiled_string_from(std::move(part)));
        replace.replace.push_back(std::move(v));
      }
      modifiers.push_back(std::move(replace));
    } else if (is_variable_command_tag(t.token, Word::Local)) {
      local = true;
    } else if (!name) {
      TW_TRY(Variable v, state.parse_variable_name_from(std::move(t), local));
      name = std::move(v);
    } else {
      TW_TRY(Value value, state.parse_compiled_string_from(std::move(t)));
      if (modifiers.size() > 1) sort_modifiers(modifiers);
      state.instructions.emplace_back(Set{std::move(*name), std::move(value), std::move(modifiers)});
      return {};
    }
  }
}

std::expected<void, CompileError> parse_let_command(CompilerState& state) {
  TW_CHECK(check_capability(state, Capability(CapabilityKind::Expressions), state.command_token));
  TW_TRY(LocatedToken t, state.next_token_required());
  TW_TRY(Variable name, state.parse_variable_name_from(std::move(t), false));
  TW_TRY(std::vector<ExpressionItem> expression, parse_expression(state));
  state.instructions.emplace_back(Let{std::move(name), std::move(expression)});
  return {};
}

std::expected<void, CompileError> parse_eval_command(CompilerState& state) {
  TW_CHECK(check_capability(state, Capability(CapabilityKind::Expressions), state.command_token));
  TW_TRY(std::vector<ExpressionItem> expression, parse_expression(state));
  state.instructions.emplace_back(Eval{std::move(expression)});
  return {};
}

std::expected<void, CompileError> parse_global_command(CompilerState& state) {
  TW_CHECK(check_capability(state, Capability(CapabilityKind::Include), state.command_token));
  TW_CHECK(check_capability(state, Capability(CapabilityKind::Variables), state.command_token));
  TW_TRY(std::vector<std::string> names, state.parse_constant_strings());
  for (const std::string& name : names) {
    std::string lower = unicode_lowercase(name);
    std::optional<ErrorType> fault;
    if (state.find_local_variable(lower)) fault = ErrorType::with_text(ErrorKind::VariableIsLocal, name);
    else if (name.size() >= state.compiler.max_variable_name_size) fault = ErrorType::of(ErrorKind::VariableTooLong);
    if (!fault) {
      state.global_variables.insert(std::move(lower));
      continue;
    }
    // The fault is reported at the token after the names.
    TW_TRY(LocatedToken after, state.next_token_required());
    return std::unexpected(token_error(after, std::move(*fault)));
  }
  return {};
}

}  // namespace v1::sieve
