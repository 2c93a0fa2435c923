// The tagged arguments the tests share: seen flags, the capability a tag
// needs, match types, comparators, indexes and address parts.
#include <limits>

#include "platform/try.h"
#include "v1/sieve/command_frame.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {

std::expected<void, CompileError> check_declared_capability(const CompilerState& state, const Capability& capability,
                                                   std::uint64_t line, std::uint64_t column) {
  // The frame's capability rule, at the given place rather than a token's.
  return check_capability(state, capability, LocatedToken{Token{}, line, column});
}

std::expected<void, CompileError> accept_tag(CompilerState& state, const LocatedToken& tag, std::size_t flag,
                                             std::optional<CapabilityKind> capability) {
  if (state.seen_arguments[flag])
    return std::unexpected(token_error(tag, ErrorType::of(ErrorKind::DuplicatedParameter)));
  state.seen_arguments[flag] = true;
  if (capability) return check_declared_capability(state, Capability(*capability), tag.line_num, tag.line_pos);
  return {};
}

bool is_match_type_tag(Word word, bool with_list) {
  switch (word) {
    case Word::Is:
    case Word::Contains:
    case Word::Matches:
    case Word::Count:
    case Word::Value:
    case Word::Regex: return true;
    case Word::List: return with_list;
    default: return false;
  }
}

std::expected<void, CompileError> read_match_type_tag(CompilerState& state, const LocatedToken& tag,
                                                      std::size_t flag, MatchType& out) {
  std::optional<CapabilityKind> capability;
  if (tag.token.word == Word::Count || tag.token.word == Word::Value) capability = CapabilityKind::Relational;
  else if (tag.token.word == Word::List) capability = CapabilityKind::ExtLists;
  else if (tag.token.word == Word::Regex) capability = CapabilityKind::Regex;
  TW_CHECK(accept_tag(state, tag, flag, capability));
  TW_TRY(out, state.parse_match_type(tag.token.word));
  return {};
}

Comparator comparator_from_name(std::string_view name) {
  if (name == "i;octet") return {ComparatorKind::Octet, {}};
  if (name == "i;ascii-casemap") return {ComparatorKind::AsciiCaseMap, {}};
  if (name == "i;ascii-numeric") return {ComparatorKind::AsciiNumeric, {}};
  return Comparator::other(std::string(name));
}

std::expected<void, CompileError> read_comparator_tag(CompilerState& state, const LocatedToken& tag,
                                                      std::size_t flag, Comparator& out) {
  TW_CHECK(accept_tag(state, tag, flag, std::nullopt));
  TW_TRY(std::string name, state.parse_constant_string());
  out = comparator_from_name(name);
  return {};
}

std::expected<void, CompileError> read_index_tag(CompilerState& state, const LocatedToken& tag, std::size_t flag,
                                                 std::optional<std::uint64_t>& out) {
  TW_CHECK(accept_tag(state, tag, flag, CapabilityKind::Index));
  TW_TRY(out, state.parse_number(0xFFFF));
  return {};
}

std::optional<AddressPart> address_part_tag(Word word, bool with_name) {
  switch (word) {
    case Word::All: return AddressPart::All;
    case Word::Localpart: return AddressPart::LocalPart;
    case Word::Domain: return AddressPart::Domain;
    case Word::User: return AddressPart::User;
    case Word::Detail: return AddressPart::Detail;
    case Word::Name:
      if (with_name) return AddressPart::Name;
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<std::int32_t> stored_index(std::optional<std::uint64_t> index, bool last) {
  if (!index) return std::nullopt;
  auto n = static_cast<std::int32_t>(*index);  // below 65535
  return last ? -n : n;
}

CompileError missing_mime_tag(CompilerState& state) {
  auto next = state.tokenizer.next_token();
  if (!next) return next.error();
  if (!*next) return state.end_of_input();
  return missing_tag(**next, ":mime");
}

CompileError invalid_header_name(CompilerState& state) {
  auto next = state.tokenizer.next_token();
  if (!next) return next.error();
  if (!*next) return state.end_of_input();
  return token_error(**next, ErrorType::of(ErrorKind::InvalidHeaderName));
}

std::expected<std::vector<Value>, CompileError> compile_keys(CompilerState& state, const MatchType& match,
                                                             const Comparator& comparator, std::vector<Value> keys) {
  TW_TRY(std::vector<Value> compiled, state.compile_key_list(match.kind, comparator.kind, std::move(keys)));
  compiled.shrink_to_fit();
  return compiled;
}

std::expected<std::optional<LocatedToken>, CompileError> peek_test_token(CompilerState& state) {
  auto next = state.tokenizer.next_token();
  if (!next) return std::unexpected(next.error());
  if (*next) state.tokenizer.unget(**next);
  return std::move(*next);
}

}  // namespace v1::sieve
