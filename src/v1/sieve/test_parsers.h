// The steps of the test grammar: one per test word, each entered right after
// its word (and the word's capability check) with the compiler state, reading
// its own arguments and giving its record or the error; and the helpers the
// steps share for their tagged arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "v1/sieve/compiler_state.h"

namespace v1::sieve {

using TestStep = std::expected<Test, CompileError>;

TestStep parse_address_test(CompilerState& state);
TestStep parse_envelope_test(CompilerState& state);
TestStep parse_header_test(CompilerState& state);
TestStep parse_exists_test(CompilerState& state);
TestStep parse_body_test(CompilerState& state);
TestStep parse_convert_test(CompilerState& state);
TestStep parse_date_test(CompilerState& state);
TestStep parse_currentdate_test(CompilerState& state);
TestStep parse_string_test(CompilerState& state);
TestStep parse_environment_test(CompilerState& state);
TestStep parse_hasflag_test(CompilerState& state);
TestStep parse_duplicate_test(CompilerState& state);
TestStep parse_size_test(CompilerState& state);
TestStep parse_ihave_test(CompilerState& state);
TestStep parse_mailboxexists_test(CompilerState& state);
TestStep parse_mailboxidexists_test(CompilerState& state);
TestStep parse_specialuse_exists_test(CompilerState& state);
// metadata and servermetadata.
TestStep parse_metadata_test(CompilerState& state, bool server);
// metadataexists and servermetadataexists.
TestStep parse_metadataexists_test(CompilerState& state, bool server);
TestStep parse_notify_method_capability_test(CompilerState& state);
TestStep parse_valid_notify_method_test(CompilerState& state);
TestStep parse_valid_ext_list_test(CompilerState& state);
// spamtest and virustest.
TestStep parse_spam_virus_test(CompilerState& state, bool spam);

// ---- parser utilities ----

// Reads and drops the arguments of an unknown test, up to (not including) the
// next '{', or the next ')' or ',' outside parentheses, or the end.
std::expected<void, CompileError> skip_test_arguments(CompilerState& state);
// The `true` test, or the `false` test when `is_false`.
Instruction make_constant_test(bool is_false);

struct HeaderNames {
  std::vector<Value> values;
  bool all_valid = true;  // false when a constant text is no header field name
};
// Each value through to_header_name; a text that is no header field name
// stays as its constant-string index.
HeaderNames parse_header_names(CompilerState& state, std::vector<Value> values);

// Reads a "+hhmm" / "-hhmm" zone string: its offset from UTC in seconds.
std::expected<std::int64_t, CompileError> parse_time_zone(CompilerState& state);

// ---- tagged arguments ----

// The common start of every accepted tag: its class's seen flag (a second tag
// of the class is DuplicatedParameter), then the capability the tag needs.
std::expected<void, CompileError> accept_tag(CompilerState& state, const LocatedToken& tag, std::size_t flag,
                                             std::optional<CapabilityKind> capability);
// The capability rule: `capability` declared in the current or an enclosing
// block, unless the compiler waives the checks; else UndeclaredCapability at
// (line, column).
std::expected<void, CompileError> check_declared_capability(const CompilerState& state, const Capability& capability,
                                                   std::uint64_t line, std::uint64_t column);

// Whether `word` is a match-type tag; `:list` only when `with_list`.
bool is_match_type_tag(Word word, bool with_list);
// A match-type tag: seen flag, capability, then the type (with the
// relational operator of :count and :value).
std::expected<void, CompileError> read_match_type_tag(CompilerState& state, const LocatedToken& tag,
                                                      std::size_t flag, MatchType& out);
// :comparator and its constant name.
std::expected<void, CompileError> read_comparator_tag(CompilerState& state, const LocatedToken& tag,
                                                      std::size_t flag, Comparator& out);
// The comparator a name gives, compared byte for byte.
Comparator comparator_from_name(std::string_view name);
// :index and its number below 65535.
std::expected<void, CompileError> read_index_tag(CompilerState& state, const LocatedToken& tag, std::size_t flag,
                                                 std::optional<std::uint64_t>& out);
// The address part of an address-part tag; `:name` only when `with_name`.
std::optional<AddressPart> address_part_tag(Word word, bool with_name);
// The stored index: the :index number, negated with :last; none without it.
std::optional<std::int32_t> stored_index(std::optional<std::uint64_t> index, bool last);
// A MIME option without :mime: reads one more token and gives MissingTag
// ":mime" at it, or UnexpectedEOF at the end of the input.
CompileError missing_mime_tag(CompilerState& state);
// After a constant header name that is none: reads one more token and gives
// InvalidHeaderName at it, or UnexpectedEOF at the end of the input.
CompileError invalid_header_name(CompilerState& state);
// A key list compiled for its match type and comparator.
std::expected<std::vector<Value>, CompileError> compile_keys(CompilerState& state, const MatchType& match,
                                                             const Comparator& comparator, std::vector<Value> keys);
// Looks at the next token without taking it; none at the end of the input.
std::expected<std::optional<LocatedToken>, CompileError> peek_test_token(CompilerState& state);

}  // namespace v1::sieve
