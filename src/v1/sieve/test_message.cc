// The tests on the message as a whole: its size, whether it was seen before,
// and its spam and virus scores.
//
//   size (:over | :under) <number>
//   duplicate [:handle h] [:header name | :uniqueid id] [:seconds n] [:last]
//   spamtest [:percent] [MATCH-TYPE] [COMPARATOR] <value>
//   virustest [MATCH-TYPE] [COMPARATOR] <value>
#include <limits>

#include "platform/try.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Seen flags of the duplicate test.
enum DuplicateFlag : std::size_t {
  kDuplicateHandleFlag = 0, kDuplicateMatchFlag, kDuplicateSecondsFlag, kDuplicateLastFlag,
};
// Seen flags of the spam and virus tests.
enum ScoreFlag : std::size_t { kScoreMatchFlag = 0, kScoreComparatorFlag, kScorePercentFlag };

std::optional<std::size_t> duplicate_tag_flag(Word word) {
  switch (word) {
    case Word::Handle: return kDuplicateHandleFlag;
    case Word::Header:
    case Word::Uniqueid: return kDuplicateMatchFlag;
    case Word::Seconds: return kDuplicateSecondsFlag;
    case Word::Last: return kDuplicateLastFlag;
    default: return std::nullopt;
  }
}

}  // namespace

TestStep parse_size_test(CompilerState& state) {
  TestSize test;
  TW_TRY(LocatedToken direction, state.next_token_required());
  if (direction.token.kind != TokenKind::Tag ||
      (direction.token.word != Word::Over && direction.token.word != Word::Under))
    return std::unexpected(expected_error(direction, "':over' or ':under'"));
  test.over = direction.token.word == Word::Over;
  TW_TRY(LocatedToken limit, state.next_token_required());
  if (limit.token.kind != TokenKind::BareNumber) return std::unexpected(expected_error(limit, "number"));
  test.limit = limit.token.bare;
  return test;
}

TestStep parse_duplicate_test(CompilerState& state) {
  TestDuplicate test;
  while (true) {
    TW_TRY(std::optional<LocatedToken> next, peek_test_token(state));
    if (!next || next->token.kind != TokenKind::Tag) break;
    auto flag = duplicate_tag_flag(next->token.word);
    if (!flag) break;
    TW_CHECK(accept_tag(state, *next, *flag, std::nullopt));
    TW_CHECK(state.tokenizer.next_token());  // takes the tag looked at
    switch (next->token.word) {
      case Word::Handle: {
        TW_TRY(test.handle, state.parse_compiled_string());
        break;
      }
      case Word::Header: {
        TW_TRY(Value name, state.parse_string_argument());
        auto header = state.to_header_name(std::move(name));
        if (std::holds_alternative<std::uint32_t>(header)) return std::unexpected(invalid_header_name(state));
        test.dup_match = DupMatch::Header;
        test.identifier = std::move(std::get<Value>(header));
        break;
      }
      case Word::Uniqueid: {
        TW_TRY(test.identifier, state.parse_compiled_string());
        test.dup_match = DupMatch::UniqueId;
        break;
      }
      case Word::Seconds: {
        TW_TRY(test.seconds, state.parse_number(std::numeric_limits<std::uint64_t>::max()));
        break;
      }
      default: test.last = true; break;
    }
  }
  return test;
}

TestStep parse_spam_virus_test(CompilerState& state, bool spam) {
  TestSpamTest test;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      Word word = token.token.word;
      if (spam && word == Word::Percent) {
        TW_CHECK(accept_tag(state, token, kScorePercentFlag, CapabilityKind::SpamTestPlus));
        test.percent = true;
        continue;
      }
      if (is_match_type_tag(word, false)) {
        TW_CHECK(read_match_type_tag(state, token, kScoreMatchFlag, test.match_type));
        continue;
      }
      if (word == Word::Comparator) {
        TW_CHECK(read_comparator_tag(state, token, kScoreComparatorFlag, test.comparator));
        continue;
      }
    }
    TW_TRY(test.value, state.parse_compiled_string_from(std::move(token)));
    break;
  }
  if (spam) return test;
  return TestVirusTest{std::move(test.value), std::move(test.comparator), test.match_type, false};
}

}  // namespace v1::sieve
