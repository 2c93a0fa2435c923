// The tests of notification methods and external lists.
//
//   notify_method_capability [MATCH-TYPE] [COMPARATOR] <notification-uri>
//                            <notification-capability> <key-list>
//   valid_notify_method <notification-uris>
//   valid_ext_list <list-names>
#include "platform/try.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Seen flags of notify_method_capability.
enum NotifyTestFlag : std::size_t { kNotifyTestMatchFlag = 0, kNotifyTestComparatorFlag };

}  // namespace

TestStep parse_notify_method_capability_test(CompilerState& state) {
  TestNotifyMethodCapability test;
  std::vector<Value> keys;
  int positional = 0;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      if (is_match_type_tag(token.token.word, false)) {
        TW_CHECK(read_match_type_tag(state, token, kNotifyTestMatchFlag, test.match_type));
        continue;
      }
      if (token.token.word == Word::Comparator) {
        TW_CHECK(read_comparator_tag(state, token, kNotifyTestComparatorFlag, test.comparator));
        continue;
      }
    }
    if (positional == 0) {
      TW_TRY(test.notification_uri, state.parse_compiled_string_from(std::move(token)));
    } else if (positional == 1) {
      TW_TRY(test.notification_capability, state.parse_compiled_string_from(std::move(token)));
    } else {
      TW_TRY(keys, state.parse_strings_from(std::move(token)));
      break;
    }
    ++positional;
  }
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  return test;
}

TestStep parse_valid_notify_method_test(CompilerState& state) {
  TW_TRY(std::vector<Value> uris, state.parse_strings());
  return TestValidNotifyMethod{state.compile_values(std::move(uris)), false};
}

TestStep parse_valid_ext_list_test(CompilerState& state) {
  TW_TRY(std::vector<Value> names, state.parse_strings());
  return TestValidExtList{state.compile_values(std::move(names)), false};
}

}  // namespace v1::sieve
