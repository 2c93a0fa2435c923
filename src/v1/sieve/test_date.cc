// The date and currentdate tests: one part of a header's date, or of the
// current date, compared with a key list.
//
//   date [MATCH-TYPE] [COMPARATOR] [:zone z | :originalzone]
//        [:index n [:last]] [:mime [:anychild]] <header-name> <date-part> <key-list>
//   currentdate [MATCH-TYPE] [COMPARATOR] [:zone z] <date-part> <key-list>
//
// Tags may also stand between the positional arguments.
#include "platform/try.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Seen flags of the date tests (currentdate uses the first three).
enum DateFlag : std::size_t {
  kDateMatchFlag = 0, kDateComparatorFlag, kDateZoneFlag, kDateIndexFlag, kDateLastFlag, kDateMimeFlag,
  kDateAnychildFlag,
};

constexpr std::string_view kDatePartNames[] = {
    "year", "month", "day", "date", "julian", "hour", "minute", "second", "time", "iso8601", "std11", "zone",
    "weekday",
};

// The date part a constant string names, in any ASCII letter case.
std::expected<DatePart, CompileError> read_date_part(const LocatedToken& token) {
  if (token.token.kind == TokenKind::ConstantString) {
    std::string text = to_text(token.token);
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::size_t i = 0; i < std::size(kDatePartNames); ++i)
      if (text == kDatePartNames[i]) return static_cast<DatePart>(i);
  }
  return std::unexpected(expected_error(token, "valid date part"));
}

// A tag both date tests share: match type, comparator or :zone. False when
// the tag is none of them.
std::expected<bool, CompileError> read_shared_date_tag(CompilerState& state, const LocatedToken& token,
                                                       MatchType& match, Comparator& comparator,
                                                       std::optional<std::int64_t>& zone) {
  Word word = token.token.word;
  if (is_match_type_tag(word, true)) {
    TW_CHECK(read_match_type_tag(state, token, kDateMatchFlag, match));
    return true;
  }
  if (word == Word::Comparator) {
    TW_CHECK(read_comparator_tag(state, token, kDateComparatorFlag, comparator));
    return true;
  }
  if (word == Word::Zone) {
    TW_CHECK(accept_tag(state, token, kDateZoneFlag, std::nullopt));
    TW_TRY(zone, parse_time_zone(state));
    return true;
  }
  return false;
}

}  // namespace

TestStep parse_date_test(CompilerState& state) {
  TestDate test;
  std::optional<std::uint64_t> index;
  std::optional<std::int64_t> zone;
  bool last = false, mime = false, header_read = false, part_read = false;
  std::vector<Value> keys;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      TW_TRY(bool shared, read_shared_date_tag(state, token, test.match_type, test.comparator, zone));
      if (shared) {
        if (zone) {
          test.zone = DateZone::Time;
          test.zone_offset = *zone;
        }
        continue;
      }
      Word word = token.token.word;
      if (word == Word::Originalzone) {
        TW_CHECK(accept_tag(state, token, kDateZoneFlag, std::nullopt));
        test.zone = DateZone::Original;
        continue;
      }
      if (word == Word::Index) {
        TW_CHECK(read_index_tag(state, token, kDateIndexFlag, index));
        continue;
      }
      if (word == Word::Last || word == Word::Mime || word == Word::Anychild) {
        std::size_t flag = word == Word::Last ? kDateLastFlag : word == Word::Mime ? kDateMimeFlag : kDateAnychildFlag;
        TW_CHECK(accept_tag(state, token, flag, word == Word::Last ? CapabilityKind::Index : CapabilityKind::Mime));
        if (word == Word::Last) last = true;
        else if (word == Word::Mime) mime = true;
        else test.mime_anychild = true;
        continue;
      }
    }
    if (!header_read) {
      TW_TRY(Value name, state.parse_string_from(std::move(token)));
      auto header = state.to_header_name(std::move(name));
      if (std::holds_alternative<std::uint32_t>(header)) return std::unexpected(invalid_header_name(state));
      test.header_name = std::move(std::get<Value>(header));
      header_read = true;
      continue;
    }
    if (!part_read) {
      TW_TRY(test.date_part, read_date_part(token));
      part_read = true;
      continue;
    }
    TW_TRY(keys, state.parse_strings_from(std::move(token)));
    break;
  }
  if (test.mime_anychild && !mime) return std::unexpected(missing_mime_tag(state));
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  test.index = stored_index(index, last);
  return test;
}

TestStep parse_currentdate_test(CompilerState& state) {
  TestCurrentDate test;
  bool part_read = false;
  std::vector<Value> keys;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      TW_TRY(bool shared, read_shared_date_tag(state, token, test.match_type, test.comparator, test.zone));
      if (shared) continue;
    }
    if (!part_read) {
      TW_TRY(test.date_part, read_date_part(token));
      part_read = true;
      continue;
    }
    TW_TRY(keys, state.parse_strings_from(std::move(token)));
    break;
  }
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  return test;
}

}  // namespace v1::sieve
