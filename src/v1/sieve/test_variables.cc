// The string, environment and hasflag tests.
//
//   string [MATCH-TYPE] [COMPARATOR] <source> <key-list>
//   environment [MATCH-TYPE] [COMPARATOR] <name> <key-list>
//   hasflag [MATCH-TYPE] [COMPARATOR] [:local] [<variable-list>] <flag-list>
//
// Tags may stand before the first argument; string and environment also take
// them between the two.
#include "platform/try.h"
#include "v1/sieve/case_map.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Seen flags of the three tests.
enum VariableTestFlag : std::size_t { kVariableTestMatchFlag = 0, kVariableTestComparatorFlag };

// A match-type or comparator tag; false when the tag is neither.
std::expected<bool, CompileError> read_match_or_comparator(CompilerState& state, const LocatedToken& token,
                                                           bool with_list, MatchType& match, Comparator& comparator) {
  if (token.token.kind != TokenKind::Tag) return false;
  if (is_match_type_tag(token.token.word, with_list)) {
    TW_CHECK(read_match_type_tag(state, token, kVariableTestMatchFlag, match));
    return true;
  }
  if (token.token.word == Word::Comparator) {
    TW_CHECK(read_comparator_tag(state, token, kVariableTestComparatorFlag, comparator));
    return true;
  }
  return false;
}

bool starts_string_argument(const std::optional<LocatedToken>& token) {
  if (!token) return false;
  TokenKind kind = token->token.kind;
  return kind == TokenKind::LeftBracket || kind == TokenKind::ConstantString || kind == TokenKind::VariableString;
}

}  // namespace

TestStep parse_string_test(CompilerState& state) {
  TestString test;
  bool source_read = false;
  std::vector<Value> keys;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    TW_TRY(bool tag, read_match_or_comparator(state, token, true, test.match_type, test.comparator));
    if (tag) continue;
    TW_TRY(std::vector<Value> values, state.parse_strings_from(std::move(token)));
    if (source_read) {
      keys = std::move(values);
      break;
    }
    test.source = state.compile_values(std::move(values));
    source_read = true;
  }
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  return test;
}

TestStep parse_environment_test(CompilerState& state) {
  TestEnvironment test;
  std::optional<std::string> name;
  std::vector<Value> keys;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    TW_TRY(bool tag, read_match_or_comparator(state, token, false, test.match_type, test.comparator));
    if (tag) continue;
    if (!name) {
      if (token.token.kind != TokenKind::ConstantString)
        return std::unexpected(expected_error(token, "environment variable"));
      name = unicode_lowercase(to_text(token.token));
      continue;
    }
    TW_TRY(keys, state.parse_strings_from(std::move(token)));
    break;
  }
  test.source.push_back(Value{Variable{EnvironmentVariable{std::move(*name)}}});
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  return test;
}

TestStep parse_hasflag_test(CompilerState& state) {
  TestHasFlag test;
  bool local = false;
  std::vector<Value> first;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag && token.token.word == Word::Local) {
      local = true;
      continue;
    }
    TW_TRY(bool tag, read_match_or_comparator(state, token, false, test.match_type, test.comparator));
    if (tag) continue;
    TW_TRY(first, state.parse_strings_from(std::move(token)));
    break;
  }
  TW_TRY(std::optional<LocatedToken> next, peek_test_token(state));
  std::vector<Value> flags;
  if (starts_string_argument(next)) {
    for (Value& item : first) {
      std::string name;
      if (auto* text = std::get_if<ConstantText>(&item.v)) {
        name = std::move(text->text);
      } else if (auto* ref = std::get_if<TextRef>(&item.v)) {
        name = std::string(state.strings.at(ref->index));
      } else {
        TW_TRY(LocatedToken at, state.next_token_required());
        return std::unexpected(token_error(at, ErrorType::of(ErrorKind::ExpectedConstantString)));
      }
      auto variable = state.parse_assignable_variable(std::move(name), local);
      if (!variable) return std::unexpected(token_error(*next, std::move(variable.error())));
      test.variable_list.push_back(std::move(*variable));
    }
    test.variable_list.shrink_to_fit();
    TW_TRY(flags, state.parse_strings());
  } else {
    flags = std::move(first);
  }
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(flags)));
  return test;
}

}  // namespace v1::sieve
