// The tests on capabilities, mailboxes and their metadata.
//
//   ihave <capabilities>
//   mailboxexists <mailbox-names>          mailboxidexists <mailbox-ids>
//   specialuse_exists [<mailbox>] <special-use-flags>
//   metadata [MATCH-TYPE] [COMPARATOR] <mailbox> <annotation-name> <key-list>
//   servermetadata [MATCH-TYPE] [COMPARATOR] <annotation-name> <key-list>
//   metadataexists <mailbox> <annotation-names>
//   servermetadataexists <annotation-names>
#include "platform/try.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Seen flags of the metadata tests.
enum MetadataFlag : std::size_t { kMetadataMatchFlag = 0, kMetadataComparatorFlag };

std::expected<std::vector<Value>, CompileError> read_compiled_strings(CompilerState& state) {
  TW_TRY(std::vector<Value> values, state.parse_strings());
  return state.compile_values(std::move(values));
}

}  // namespace

TestStep parse_ihave_test(CompilerState& state) {
  TW_TRY(std::vector<std::string> names, state.parse_constant_strings());
  TestIhave test;
  test.capabilities.reserve(names.size());
  for (const std::string& name : names) test.capabilities.push_back(parse_capability_name(name));
  return test;
}

TestStep parse_mailboxexists_test(CompilerState& state) {
  TestMailboxExists test;
  TW_TRY(test.mailbox_names, read_compiled_strings(state));
  return test;
}

TestStep parse_mailboxidexists_test(CompilerState& state) {
  TestMailboxIdExists test;
  TW_TRY(test.mailbox_ids, read_compiled_strings(state));
  return test;
}

TestStep parse_specialuse_exists_test(CompilerState& state) {
  TestSpecialUseExists test;
  TW_TRY(std::vector<Value> first, read_compiled_strings(state));
  TW_TRY(std::optional<LocatedToken> next, peek_test_token(state));
  bool second = next && (next->token.kind == TokenKind::LeftBracket ||
                         next->token.kind == TokenKind::ConstantString ||
                         next->token.kind == TokenKind::VariableString);
  if (!second) {
    test.attributes = std::move(first);
    return test;
  }
  if (first.size() != 1) {
    TW_TRY(LocatedToken token, state.next_token_required());
    return std::unexpected(expected_error(token, "string"));
  }
  test.mailbox = std::move(first[0]);
  TW_TRY(test.attributes, read_compiled_strings(state));
  return test;
}

TestStep parse_metadata_test(CompilerState& state, bool server) {
  TestMetadata test;
  std::vector<Value> keys;
  bool mailbox_read = server;
  bool annotation_read = false;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      if (is_match_type_tag(token.token.word, false)) {
        TW_CHECK(read_match_type_tag(state, token, kMetadataMatchFlag, test.match_type));
        continue;
      }
      if (token.token.word == Word::Comparator) {
        TW_CHECK(read_comparator_tag(state, token, kMetadataComparatorFlag, test.comparator));
        continue;
      }
    }
    if (!mailbox_read) {
      TW_TRY(test.mailbox, state.parse_compiled_string_from(std::move(token)));
      mailbox_read = true;
    } else if (!annotation_read) {
      TW_TRY(test.annotation, state.parse_compiled_string_from(std::move(token)));
      annotation_read = true;
    } else {
      TW_TRY(keys, state.parse_strings_from(std::move(token)));
      break;
    }
  }
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  return test;
}

TestStep parse_metadataexists_test(CompilerState& state, bool server) {
  TestMetadataExists test;
  if (!server) {
    TW_TRY(test.mailbox, state.parse_compiled_string());
  }
  TW_TRY(test.annotation_names, read_compiled_strings(state));
  return test;
}

}  // namespace v1::sieve
