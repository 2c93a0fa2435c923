// The body and convert tests.
//
//   body [MATCH-TYPE] [COMPARATOR] [:raw | :content <types> | :text] [:subject]
//        <key-list>
//   convert <from-media-type> <to-media-type> <transcoding-params>
#include "platform/try.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Seen flags of the body test.
enum BodyFlag : std::size_t { kBodyTransformFlag = 0, kBodyMatchFlag, kBodyComparatorFlag, kBodySubjectFlag };

}  // namespace

TestStep parse_body_test(CompilerState& state) {
  TestBody test;
  std::vector<Value> keys;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      Word word = token.token.word;
      if (word == Word::Raw || word == Word::Text || word == Word::Content) {
        TW_CHECK(accept_tag(state, token, kBodyTransformFlag, std::nullopt));
        if (word == Word::Content) {
          TW_TRY(std::vector<Value> types, state.parse_strings());
          test.content_types = state.compile_values(std::move(types));
          test.body_transform = BodyTransform::Content;
        } else {
          test.body_transform = word == Word::Raw ? BodyTransform::Raw : BodyTransform::Text;
        }
        continue;
      }
      if (word == Word::Subject) {
        TW_CHECK(accept_tag(state, token, kBodySubjectFlag, std::nullopt));
        test.subject = true;
        continue;
      }
      if (is_match_type_tag(word, false)) {
        TW_CHECK(read_match_type_tag(state, token, kBodyMatchFlag, test.match_type));
        continue;
      }
      if (word == Word::Comparator) {
        TW_CHECK(read_comparator_tag(state, token, kBodyComparatorFlag, test.comparator));
        continue;
      }
    }
    TW_TRY(keys, state.parse_strings_from(std::move(token)));
    break;
  }
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  return test;
}

TestStep parse_convert_test(CompilerState& state) {
  TestConvert test;
  TW_TRY(test.from_media_type, state.parse_compiled_string());
  TW_TRY(test.to_media_type, state.parse_compiled_string());
  TW_TRY(std::vector<Value> params, state.parse_strings());
  test.transcoding_params = state.compile_values(std::move(params));
  return test;
}

}  // namespace v1::sieve
