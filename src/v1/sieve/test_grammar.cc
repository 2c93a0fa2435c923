// The test grammar: reads one test of an `if`, `elsif` or `while`, with
// `not`, `anyof`, `allof`, parentheses and unknown test names, and appends it
// as instructions ending in a Jz whose target the caller sets.
//
// anyof(a, b) compiles to   a  Jnz(past b)  b  Jz(unset)
// allof(a, b) compiles to   a  Jz(past b)   b  Jz(unset)
// A negation is folded into the tests: `not anyof(a, b)` is allof(not a,
// not b), and `not allof(a, b)` is anyof(not a, not b).
#include "platform/try.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// An open anyof or allof (or, at the start, the top level).
struct TestGroup {
  std::vector<std::uint32_t> jumps;  // positions of the jumps to aim past the group
  std::uint32_t open_parens = 0;
  bool is_all = false;
  bool is_not = false;
};

bool is_test_name(const std::optional<LocatedToken>& token) {
  return token && (token->token.kind == TokenKind::Identifier || token->token.kind == TokenKind::Unrecognized);
}

// The test's negation, folded into its record.
void negate_instruction(Instruction& instruction) {
  if (auto* eval = std::get_if<Eval>(&instruction)) {
    eval->expression.push_back(UnaryOperator::Not);
    return;
  }
  auto* holder = std::get_if<TestInstruction>(&instruction);
  if (!holder || !holder->test) return;
  Test& test = *holder->test;
  if (std::holds_alternative<TestTrue>(test)) {
    test = TestFalse{};
  } else if (std::holds_alternative<TestFalse>(test)) {
    test = TestTrue{};
  } else {
    std::visit(
        [](auto& record) {
          if constexpr (requires { record.is_not; }) record.is_not = true;
        },
        test);
  }
}

// The capability a known test word needs; `known` false for a word that is
// no test.
struct TestWordInfo {
  bool known = false;
  std::optional<CapabilityKind> capability;
};

TestWordInfo test_word_info(Word word) {
  using C = CapabilityKind;
  switch (word) {
    case Word::Address:
    case Word::Exists:
    case Word::Header:
    case Word::Size: return {true, std::nullopt};
    case Word::Body: return {true, C::Body};
    case Word::Convert: return {true, C::Convert};
    case Word::Currentdate:
    case Word::Date: return {true, C::Date};
    case Word::Duplicate: return {true, C::Duplicate};
    case Word::Envelope: return {true, C::Envelope};
    case Word::Environment: return {true, C::Environment};
    case Word::Eval: return {true, C::Expressions};
    case Word::Hasflag: return {true, C::Imap4Flags};
    case Word::Ihave: return {true, C::Ihave};
    case Word::Mailboxexists: return {true, C::Mailbox};
    case Word::Mailboxidexists: return {true, C::MailboxId};
    case Word::Metadata:
    case Word::Metadataexists: return {true, C::MboxMetadata};
    case Word::NotifyMethodCapability:
    case Word::ValidNotifyMethod: return {true, C::Enotify};
    case Word::Servermetadata:
    case Word::Servermetadataexists: return {true, C::ServerMetadata};
    case Word::Spamtest: return {true, C::SpamTest};
    case Word::SpecialuseExists: return {true, C::SpecialUse};
    case Word::String: return {true, C::Variables};
    case Word::ValidExtList: return {true, C::ExtLists};
    case Word::Virustest: return {true, C::VirusTest};
    default: return {};
  }
}

Instruction boxed_test(Test test) { return TestInstruction{std::make_unique<Test>(std::move(test))}; }

// The step of a known test word, after its capability check.
std::expected<Instruction, CompileError> run_test_step(CompilerState& state, const LocatedToken& token) {
  TestStep step;
  switch (token.token.word) {
    case Word::Address: step = parse_address_test(state); break;
    case Word::Body: step = parse_body_test(state); break;
    case Word::Convert: step = parse_convert_test(state); break;
    case Word::Currentdate: step = parse_currentdate_test(state); break;
    case Word::Date: step = parse_date_test(state); break;
    case Word::Duplicate: step = parse_duplicate_test(state); break;
    case Word::Envelope: step = parse_envelope_test(state); break;
    case Word::Environment: step = parse_environment_test(state); break;
    case Word::Exists: step = parse_exists_test(state); break;
    case Word::Hasflag: step = parse_hasflag_test(state); break;
    case Word::Header: step = parse_header_test(state); break;
    case Word::Ihave: step = parse_ihave_test(state); break;
    case Word::Mailboxexists: step = parse_mailboxexists_test(state); break;
    case Word::Mailboxidexists: step = parse_mailboxidexists_test(state); break;
    case Word::Metadata: step = parse_metadata_test(state, false); break;
    case Word::Servermetadata: step = parse_metadata_test(state, true); break;
    case Word::Metadataexists: step = parse_metadataexists_test(state, false); break;
    case Word::Servermetadataexists: step = parse_metadataexists_test(state, true); break;
    case Word::NotifyMethodCapability: step = parse_notify_method_capability_test(state); break;
    case Word::ValidNotifyMethod: step = parse_valid_notify_method_test(state); break;
    case Word::Size: step = parse_size_test(state); break;
    case Word::Spamtest: step = parse_spam_virus_test(state, true); break;
    case Word::Virustest: step = parse_spam_virus_test(state, false); break;
    case Word::SpecialuseExists: step = parse_specialuse_exists_test(state); break;
    case Word::String: step = parse_string_test(state); break;
    case Word::ValidExtList: step = parse_valid_ext_list_test(state); break;
    case Word::Eval: {
      TW_TRY(std::vector<ExpressionItem> items, parse_expression(state));
      items.shrink_to_fit();
      return Eval{std::move(items)};
    }
    default: return std::unexpected(expected_error(token, "test name"));  // no test word
  }
  if (!step) return std::unexpected(std::move(step.error()));
  return boxed_test(std::move(*step));
}

// An unknown test: its arguments are skipped and it stays in the program by
// name and place.
std::expected<Instruction, CompileError> unknown_test(CompilerState& state, std::string name,
                                                      const LocatedToken& token) {
  TW_CHECK(skip_test_arguments(state));
  return boxed_test(TestInvalid{std::move(name), static_cast<std::uint32_t>(token.line_num),
                                static_cast<std::uint32_t>(token.line_pos)});
}

}  // namespace

std::expected<void, CompileError> CompilerState::parse_test() {
  TestGroup current;
  std::vector<TestGroup> enclosing;
  bool negate = false;
  const Token right_paren = Token::punctuation(TokenKind::RightParen);

  while (true) {
    TW_TRY(LocatedToken token, next_token_required());
    seen_arguments.fill(false);

    std::optional<Instruction> made;
    switch (token.token.kind) {
      case TokenKind::LeftParen: ++current.open_parens; continue;
      case TokenKind::RightParen: {
        if (current.open_parens != 0) {
          --current.open_parens;
          continue;
        }
        if (enclosing.empty()) return std::unexpected(expected_error(token, "test name"));
        const auto end = static_cast<std::uint32_t>(instructions.size());
        for (std::uint32_t position : current.jumps) {
          if (auto* jz = std::get_if<Jz>(&instructions[position])) jz->target = end;
          else if (auto* jnz = std::get_if<Jnz>(&instructions[position])) jnz->target = end;
        }
        current = std::move(enclosing.back());
        enclosing.pop_back();
        if (enclosing.empty()) {
          instructions.push_back(Jz{});
          return {};
        }
        negate = current.is_not;
        continue;
      }
      case TokenKind::Comma: {
        bool after_test = !instructions.empty() && (std::holds_alternative<TestInstruction>(instructions.back()) ||
                                                    std::holds_alternative<Eval>(instructions.back()));
        if (enclosing.empty() || !after_test) return std::unexpected(expected_error(token, "test name"));
        auto next = peek_test_token(*this);
        if (!next || !is_test_name(*next)) return std::unexpected(expected_error(token, "test name"));
        current.jumps.push_back(static_cast<std::uint32_t>(instructions.size()));
        if (current.is_all) instructions.push_back(Jz{});
        else instructions.push_back(Jnz{});
        negate = current.is_not;
        continue;
      }
      case TokenKind::Unrecognized: {
        TW_TRY(made, unknown_test(*this, token.token.text, token));
        break;
      }
      case TokenKind::Identifier: {
        Word word = token.token.word;
        if (word == Word::Not) {
          auto next = peek_test_token(*this);
          if (!next || !is_test_name(*next)) return std::unexpected(expected_error(token, "test name"));
          negate = !negate;
          continue;
        }
        if (word == Word::Anyof || word == Word::Allof) {
          if (enclosing.size() >= compiler.max_nested_tests)
            return std::unexpected(token_error(token, ErrorType::of(ErrorKind::TooManyNestedTests)));
          TW_CHECK(expect_token(Token::punctuation(TokenKind::LeftParen)));
          enclosing.push_back(std::move(current));
          current = TestGroup{};
          current.is_all = (word == Word::Allof) != negate;
          current.is_not = negate;
          continue;
        }
        if (word == Word::True || word == Word::False) {
          made = make_constant_test((word == Word::False) != negate);
          negate = false;
          break;
        }
        TestWordInfo info = test_word_info(word);
        if (!info.known) {
          TW_TRY(made, unknown_test(*this, std::string(to_text(word)), token));
          break;
        }
        if (info.capability) {
          Capability needed(*info.capability);
          bool checked = !compiler.no_capability_check || word == Word::Ihave;
          if (checked && !has_capability(needed))
            return std::unexpected(
                token_error(token, ErrorType::with_capability(ErrorKind::UndeclaredCapability, needed)));
        }
        TW_TRY(made, run_test_step(*this, token));
        break;
      }
      default: return std::unexpected(expected_error(token, "test name"));
    }

    for (; current.open_parens != 0; --current.open_parens) TW_CHECK(expect_token(right_paren));
    if (negate) negate_instruction(*made);
    instructions.push_back(std::move(*made));
    if (enclosing.empty()) {
      instructions.push_back(Jz{});
      return {};
    }
  }
}

}  // namespace v1::sieve
