// The header and exists tests: header fields by name.
//
//   header [MATCH-TYPE] [COMPARATOR] [:index n [:last]]
//          [:mime [:anychild] [:type | :subtype | :contenttype | :param list]]
//          <header-names> <key-list>
//   exists [:mime [:anychild]] <header-names>
//
// A header name given as constant text must be a valid field name.
#include "platform/try.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Seen flags of the header test.
enum HeaderFlag : std::size_t {
  kHeaderMatchFlag = 0, kHeaderComparatorFlag, kHeaderIndexFlag, kHeaderLastFlag, kHeaderMimeFlag,
  kHeaderAnychildFlag, kHeaderMimeOptionFlag,
};
// Seen flags of the exists test.
enum ExistsFlag : std::size_t { kExistsMimeFlag = 0, kExistsAnychildFlag };

std::optional<MimeOptsKind> mime_option_tag(Word word) {
  switch (word) {
    case Word::Type: return MimeOptsKind::Type;
    case Word::Subtype: return MimeOptsKind::Subtype;
    case Word::Contenttype: return MimeOptsKind::ContentType;
    case Word::Param: return MimeOptsKind::Param;
    default: return std::nullopt;
  }
}

// The header names from their first token; a constant text that is no
// field name fails at the token after the list.
std::expected<std::vector<Value>, CompileError> read_checked_header_names(CompilerState& state, LocatedToken first) {
  TW_TRY(std::vector<Value> names, state.parse_strings_from(std::move(first)));
  HeaderNames checked = parse_header_names(state, std::move(names));
  if (!checked.all_valid) return std::unexpected(invalid_header_name(state));
  checked.values.shrink_to_fit();
  return std::move(checked.values);
}

}  // namespace

TestStep parse_header_test(CompilerState& state) {
  TestHeader test;
  std::optional<std::uint64_t> index;
  bool last = false, mime = false, header_list_read = false;
  std::vector<Value> keys;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      Word word = token.token.word;
      if (is_match_type_tag(word, true)) {
        TW_CHECK(read_match_type_tag(state, token, kHeaderMatchFlag, test.match_type));
        continue;
      }
      if (word == Word::Comparator) {
        TW_CHECK(read_comparator_tag(state, token, kHeaderComparatorFlag, test.comparator));
        continue;
      }
      if (word == Word::Index) {
        TW_CHECK(read_index_tag(state, token, kHeaderIndexFlag, index));
        continue;
      }
      if (word == Word::Last) {
        TW_CHECK(accept_tag(state, token, kHeaderLastFlag, CapabilityKind::Index));
        last = true;
        continue;
      }
      if (word == Word::Mime || word == Word::Anychild) {
        TW_CHECK(accept_tag(state, token, word == Word::Mime ? kHeaderMimeFlag : kHeaderAnychildFlag,
                            CapabilityKind::Mime));
        if (word == Word::Mime) mime = true;
        else test.mime_anychild = true;
        continue;
      }
      if (auto option = mime_option_tag(word)) {
        TW_CHECK(accept_tag(state, token, kHeaderMimeOptionFlag, CapabilityKind::Mime));
        test.mime_opts.kind = *option;
        if (*option == MimeOptsKind::Param) {
          TW_TRY(std::vector<Value> params, state.parse_strings());
          test.mime_opts.params = state.compile_values(std::move(params));
        }
        continue;
      }
    }
    if (!header_list_read) {
      TW_TRY(test.header_list, read_checked_header_names(state, std::move(token)));
      header_list_read = true;
      continue;
    }
    TW_TRY(keys, state.parse_strings_from(std::move(token)));
    break;
  }
  if ((test.mime_opts.kind != MimeOptsKind::None || test.mime_anychild) && !mime)
    return std::unexpected(missing_mime_tag(state));
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  test.index = stored_index(index, last);
  return test;
}

TestStep parse_exists_test(CompilerState& state) {
  TestExists test;
  bool mime = false;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag && (token.token.word == Word::Mime || token.token.word == Word::Anychild)) {
      bool is_mime = token.token.word == Word::Mime;
      TW_CHECK(accept_tag(state, token, is_mime ? kExistsMimeFlag : kExistsAnychildFlag, CapabilityKind::Mime));
      if (is_mime) mime = true;
      else test.mime_anychild = true;
      continue;
    }
    TW_TRY(test.header_list, read_checked_header_names(state, std::move(token)));
    break;
  }
  if (test.mime_anychild && !mime) return std::unexpected(missing_mime_tag(state));
  return test;
}

}  // namespace v1::sieve
