// The actions that send a message of their own: vacation (a test deciding
// whether a reply is due, a jump over the reply, and the reply) and notify.
#include <memory>
#include <utility>

#include "platform/try.h"
#include "v1/sieve/action_parsing.h"
#include "v1/sieve/header_name.h"
#include "v1/sieve/notify_uri.h"

namespace v1::sieve {
namespace {

// The text of a constant value, or none for a value with variables.
std::optional<std::string> constant_value_text(const CompilerState& state, const Value& value) {
  if (const auto* ref = std::get_if<TextRef>(&value.v)) return std::string(state.strings.at(ref->index));
  if (const auto* number = std::get_if<Number>(&value.v)) return to_text(*number);
  return std::nullopt;
}

}  // namespace

std::expected<void, CompileError> CompilerState::parse_vacation() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::Vacation));
  TestVacation test;
  Vacation reply;
  FccTags fcc;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag) {
      switch (t.token.word) {
        case Word::Mime:
          TW_CHECK(claim_action_tag(*this, 0, std::nullopt, t));
          reply.mime = true;
          continue;
        case Word::Create:
          TW_CHECK(claim_action_tag(*this, 1, CapabilityKind::Mailbox, t));
          fcc.create = true;
          continue;
        case Word::Days:
        case Word::Seconds: {
          bool days = t.token.word == Word::Days;
          TW_CHECK(claim_action_tag(*this, 2, days ? std::nullopt : std::optional(CapabilityKind::VacationSeconds), t));
          TW_TRY(std::uint64_t count, parse_number(0xFFFFFFFFFFFFFFFFull));
          test.period = {days ? VacationPeriodKind::Days : VacationPeriodKind::Seconds, count};
          continue;
        }
        case Word::Subject: {
          TW_CHECK(claim_action_tag(*this, 3, std::nullopt, t));
          TW_TRY(reply.subject, parse_compiled_string());
          continue;
        }
        case Word::From: {
          TW_CHECK(claim_action_tag(*this, 4, std::nullopt, t));
          TW_TRY(reply.from, parse_compiled_string());
          continue;
        }
        case Word::Handle: {
          TW_CHECK(claim_action_tag(*this, 5, std::nullopt, t));
          TW_TRY(test.handle, parse_compiled_string());
          continue;
        }
        case Word::Specialuse: {
          TW_CHECK(claim_action_tag(*this, 6, CapabilityKind::SpecialUse, t));
          TW_TRY(fcc.special_use, parse_compiled_string());
          continue;
        }
        case Word::Mailboxid: {
          TW_CHECK(claim_action_tag(*this, 7, CapabilityKind::MailboxId, t));
          TW_TRY(fcc.mailbox_id, parse_compiled_string());
          continue;
        }
        case Word::Fcc: {
          TW_CHECK(claim_action_tag(*this, 8, CapabilityKind::Fcc, t));
          TW_TRY(fcc.mailbox, parse_compiled_string());
          continue;
        }
        case Word::Flags: {
          TW_CHECK(claim_action_tag(*this, 9, CapabilityKind::Imap4Flags, t));
          TW_TRY(std::vector<Value> flags, parse_strings());
          fcc.flags = compile_values(std::move(flags));
          continue;
        }
        case Word::Addresses: {
          TW_CHECK(claim_action_tag(*this, 10, std::nullopt, t));
          TW_TRY(std::vector<Value> addresses, parse_strings());
          test.addresses = compile_values(std::move(addresses));
          continue;
        }
        default: break;
      }
    }
    TW_TRY(reply.reason, parse_compiled_string_from(std::move(t)));
    break;
  }
  TW_TRY(reply.fcc, resolve_fcc_tags(*this, std::move(fcc)));
  test.reason = reply.reason;
  auto after_reply = static_cast<std::uint32_t>(instructions.size() + 3);
  instructions.emplace_back(TestInstruction{std::make_unique<Test>(std::move(test))});
  instructions.emplace_back(Jz{after_reply});
  instructions.emplace_back(std::move(reply));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_notify() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::Enotify));
  Notify out;
  FccTags fcc;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag) {
      switch (t.token.word) {
        case Word::From: {
          TW_CHECK(claim_action_tag(*this, 0, std::nullopt, t));
          TW_TRY(Value from, parse_compiled_string());
          if (std::optional<std::string> text = constant_value_text(*this, from);
              text && (text->empty() || !is_valid_address(*text)))
            return std::unexpected(token_error(t, ErrorType::of(ErrorKind::InvalidAddress)));
          out.from = std::move(from);
          continue;
        }
        case Word::Message: {
          TW_CHECK(claim_action_tag(*this, 1, std::nullopt, t));
          TW_TRY(out.message, parse_compiled_string());
          continue;
        }
        case Word::Importance: {
          TW_CHECK(claim_action_tag(*this, 2, std::nullopt, t));
          TW_TRY(out.importance, parse_compiled_string());
          continue;
        }
        case Word::Options: {
          TW_CHECK(claim_action_tag(*this, 3, std::nullopt, t));
          TW_TRY(std::vector<Value> options, parse_strings());
          out.options = compile_values(std::move(options));
          continue;
        }
        case Word::Create:
          TW_CHECK(claim_action_tag(*this, 4, CapabilityKind::Mailbox, t));
          fcc.create = true;
          continue;
        case Word::Specialuse: {
          TW_CHECK(claim_action_tag(*this, 5, CapabilityKind::SpecialUse, t));
          TW_TRY(fcc.special_use, parse_compiled_string());
          continue;
        }
        case Word::Mailboxid: {
          TW_CHECK(claim_action_tag(*this, 6, CapabilityKind::MailboxId, t));
          TW_TRY(fcc.mailbox_id, parse_compiled_string());
          continue;
        }
        case Word::Fcc: {
          TW_CHECK(claim_action_tag(*this, 7, CapabilityKind::Fcc, t));
          TW_TRY(fcc.mailbox, parse_compiled_string());
          continue;
        }
        case Word::Flags: {
          TW_CHECK(claim_action_tag(*this, 8, CapabilityKind::Imap4Flags, t));
          TW_TRY(std::vector<Value> flags, parse_strings());
          fcc.flags = compile_values(std::move(flags));
          continue;
        }
        default: break;
      }
    }
    if (t.token.kind == TokenKind::ConstantString && !validate_notify_uri(to_text(t.token)))
      return std::unexpected(token_error(t, ErrorType::of(ErrorKind::InvalidURI)));
    TW_TRY(out.method, parse_compiled_string_from(std::move(t)));
    break;
  }
  TW_TRY(out.fcc, resolve_fcc_tags(*this, std::move(fcc)));
  instructions.emplace_back(std::move(out));
  return {};
}

}  // namespace v1::sieve
