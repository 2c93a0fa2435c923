// The delivery actions keep, discard, fileinto and redirect, the flag
// actions, reject, ereject and error, and the argument rules all action
// commands share (action_parsing.h).
#include <utility>

#include "platform/text/ascii.h"
#include "platform/text/white_space.h"
#include "platform/try.h"
#include "v1/sieve/action_parsing.h"
#include "v1/sieve/compiler.h"

namespace v1::sieve {
namespace {

CompileError undeclared_capability_at(const LocatedToken& token, CapabilityKind kind) {
  return token_error(token, ErrorType::with_capability(ErrorKind::UndeclaredCapability, Capability(kind)));
}

bool is_action_tag(const LocatedToken& token, Word word) {
  return token.token.kind == TokenKind::Tag && token.token.word == word;
}

bool is_string_token(const LocatedToken& token) {
  return token.token.kind == TokenKind::ConstantString || token.token.kind == TokenKind::VariableString;
}

// The next token without consuming it; a tokenizer error counts as no token.
std::optional<LocatedToken> peek_action_token(CompilerState& state) {
  auto next = state.tokenizer.next_token();
  if (!next || !*next) return std::nullopt;
  state.tokenizer.unget(**next);
  return std::move(**next);
}

// The ":notify" value of redirect: "never", or a comma-separated list whose
// recognised items are kept in order; none when nothing is recognised.
std::optional<DsnNotify> parse_dsn_notify(std::string_view text) {
  DsnNotify out;
  if (platform::text::equal_ignoring_ascii_case(text, "never")) {
    out.kind = DsnNotifyKind::Never;
    return out;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view piece = platform::text::trim_white_space(text.substr(start, comma - start));
    if (platform::text::equal_ignoring_ascii_case(piece, "success")) out.items.push_back(DsnNotifyItem::Success);
    else if (platform::text::equal_ignoring_ascii_case(piece, "failure")) out.items.push_back(DsnNotifyItem::Failure);
    else if (platform::text::equal_ignoring_ascii_case(piece, "delay")) out.items.push_back(DsnNotifyItem::Delay);
    start = comma + 1;
  }
  if (out.items.empty()) return std::nullopt;
  out.kind = DsnNotifyKind::Items;
  out.items.shrink_to_fit();
  return out;
}

void renumber_action_value(Value& value, std::uint16_t base) {
  std::vector<Value> one;
  one.push_back(std::move(value));
  renumber_locals(one, base);
  value = std::move(one.front());
}

void renumber_action_optional(std::optional<Value>& value, std::uint16_t base) {
  if (value) renumber_action_value(*value, base);
}

void renumber_action_variable(Variable& variable, std::uint16_t base) {
  Value wrapped{std::move(variable)};
  renumber_action_value(wrapped, base);
  variable = std::move(std::get<Variable>(wrapped.v));
}

void renumber_fcc(std::optional<Fcc>& fcc, std::uint16_t base) {
  if (!fcc) return;
  renumber_action_value(fcc->mailbox, base);
  renumber_locals(fcc->flags, base);
  renumber_action_optional(fcc->mailbox_id, base);
  renumber_action_optional(fcc->special_use, base);
}

}  // namespace

bool action_capability_declared(const CompilerState& state, CapabilityKind kind) {
  if (state.has_capability(Capability(kind))) return true;
  return state.compiler.no_capability_check && kind != CapabilityKind::Ihave;
}

std::expected<void, CompileError> check_command_capability(const CompilerState& state, CapabilityKind kind) {
  if (action_capability_declared(state, kind)) return {};
  return std::unexpected(undeclared_capability_at(state.command_token, kind));
}

std::expected<void, CompileError> claim_action_tag(CompilerState& state, std::size_t slot,
                                                   std::optional<CapabilityKind> capability, const LocatedToken& tag) {
  if (state.seen_arguments.at(slot))
    return std::unexpected(token_error(tag, ErrorType::of(ErrorKind::DuplicatedParameter)));
  state.seen_arguments[slot] = true;
  if (capability && !action_capability_declared(state, *capability))
    return std::unexpected(undeclared_capability_at(tag, *capability));
  return {};
}

CompileError error_at_next_token(CompilerState& state, ErrorType type) {
  auto next = state.tokenizer.next_token();
  if (!next) return next.error();
  if (!*next) return state.end_of_input();
  return token_error(**next, std::move(type));
}

bool starts_string_list(const LocatedToken& token) {
  return token.token.kind == TokenKind::LeftBracket || is_string_token(token);
}

std::expected<std::optional<Fcc>, CompileError> resolve_fcc_tags(CompilerState& state, FccTags tags) {
  if (tags.mailbox) {
    return Fcc{std::move(*tags.mailbox), tags.create, std::move(tags.flags), std::move(tags.mailbox_id),
               std::move(tags.special_use)};
  }
  if (tags.create || !tags.flags.empty() || tags.mailbox_id || tags.special_use)
    return std::unexpected(error_at_next_token(state, ErrorType::with_text(ErrorKind::MissingTag, ":fcc")));
  return std::nullopt;
}

std::expected<void, CompileError> CompilerState::parse_keep() {
  Keep keep;
  if (std::optional<LocatedToken> next = peek_action_token(*this); next && is_action_tag(*next, Word::Flags)) {
    TW_CHECK(next_token_required());
    if (!action_capability_declared(*this, CapabilityKind::Imap4Flags))
      return std::unexpected(undeclared_capability_at(*next, CapabilityKind::Imap4Flags));
    TW_TRY(std::vector<Value> flags, parse_strings());
    keep.flags = compile_values(std::move(flags));
  }
  instructions.emplace_back(std::move(keep));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_discard() {
  instructions.emplace_back(Discard{});
  return {};
}

std::expected<void, CompileError> CompilerState::parse_fileinto() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::FileInto));
  FileInto out;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag) {
      switch (t.token.word) {
        case Word::Copy:
          TW_CHECK(claim_action_tag(*this, 0, CapabilityKind::Copy, t));
          out.copy = true;
          continue;
        case Word::Create:
          TW_CHECK(claim_action_tag(*this, 1, CapabilityKind::Mailbox, t));
          out.create = true;
          continue;
        case Word::Flags: {
          TW_CHECK(claim_action_tag(*this, 2, CapabilityKind::Imap4Flags, t));
          TW_TRY(std::vector<Value> flags, parse_strings());
          out.flags = compile_values(std::move(flags));
          continue;
        }
        case Word::Mailboxid: {
          TW_CHECK(claim_action_tag(*this, 3, CapabilityKind::MailboxId, t));
          TW_TRY(out.mailbox_id, parse_compiled_string());
          continue;
        }
        case Word::Specialuse: {
          TW_CHECK(claim_action_tag(*this, 4, CapabilityKind::SpecialUse, t));
          TW_TRY(out.special_use, parse_compiled_string());
          continue;
        }
        default: break;
      }
    }
    TW_TRY(out.folder, parse_compiled_string_from(std::move(t)));
    break;
  }
  instructions.emplace_back(std::move(out));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_redirect() {
  Redirect out;
  std::optional<std::uint64_t> relative;
  std::optional<Value> absolute;
  DeliverByMode mode = DeliverByMode::Default;
  bool trace = false;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag) {
      switch (t.token.word) {
        case Word::Copy:
          TW_CHECK(claim_action_tag(*this, 0, CapabilityKind::Copy, t));
          out.copy = true;
          continue;
        case Word::List:
          TW_CHECK(claim_action_tag(*this, 1, CapabilityKind::ExtLists, t));
          out.list = true;
          continue;
        case Word::Bytrace:
          TW_CHECK(claim_action_tag(*this, 2, CapabilityKind::RedirectDeliverBy, t));
          trace = true;
          continue;
        case Word::Bymode: {
          TW_CHECK(claim_action_tag(*this, 3, CapabilityKind::RedirectDeliverBy, t));
          TW_TRY(std::string text, parse_constant_string());
          if (platform::text::equal_ignoring_ascii_case(text, "notify")) mode = DeliverByMode::Notify;
          else if (platform::text::equal_ignoring_ascii_case(text, "return")) mode = DeliverByMode::Return;
          else return std::unexpected(token_error(t, ErrorType::unexpected_token("\"notify\" or \"return\"", ":bymode")));
          continue;
        }
        case Word::Bytimerelative: {
          TW_CHECK(claim_action_tag(*this, 4, CapabilityKind::RedirectDeliverBy, t));
          TW_TRY(relative, parse_number(0xFFFFFFFFFFFFFFFFull));
          continue;
        }
        case Word::Bytimeabsolute: {
          TW_CHECK(claim_action_tag(*this, 4, CapabilityKind::RedirectDeliverBy, t));
          TW_TRY(absolute, parse_compiled_string());
          continue;
        }
        case Word::Ret: {
          TW_CHECK(claim_action_tag(*this, 5, CapabilityKind::RedirectDsn, t));
          TW_TRY(std::string text, parse_constant_string());
          if (platform::text::equal_ignoring_ascii_case(text, "full")) out.ret = DsnReturn::Full;
          else if (platform::text::equal_ignoring_ascii_case(text, "hdrs")) out.ret = DsnReturn::Hdrs;
          else return std::unexpected(token_error(t, ErrorType::unexpected_token("\"FULL\" or \"HDRS\"", ":ret")));
          continue;
        }
        case Word::Notify: {
          TW_CHECK(claim_action_tag(*this, 6, CapabilityKind::RedirectDsn, t));
          TW_TRY(std::string text, parse_constant_string());
          std::optional<DsnNotify> notify = parse_dsn_notify(text);
          if (!notify)
            return std::unexpected(
                token_error(t, ErrorType::unexpected_token("\"NEVER\" or \"SUCCESS, FAILURE, DELAY, ..\"", ":notify")));
          out.notify = std::move(*notify);
          continue;
        }
        default: break;
      }
    }
    TW_TRY(out.address, parse_compiled_string_from(std::move(t)));
    break;
  }
  if (absolute) {
    out.deliver_by = DeliverBy{DeliverByKind::Absolute, 0, std::move(*absolute), mode, trace};
  } else if (relative) {
    out.deliver_by = DeliverBy{DeliverByKind::Relative, *relative, Value{}, mode, trace};
  }
  instructions.emplace_back(std::move(out));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_flag_action(Word word) {
  TW_CHECK(check_command_capability(*this, CapabilityKind::Imap4Flags));
  EditFlags out;
  out.action = word == Word::Setflag ? FlagAction::Set : word == Word::Addflag ? FlagAction::Add : FlagAction::Remove;
  TW_TRY(LocatedToken first, next_token_required());
  std::optional<LocatedToken> second = peek_action_token(*this);
  auto second_is = [&](TokenKind kind) { return second && second->token.kind == kind; };
  std::vector<Value> flags;
  if (first.token.kind == TokenKind::LeftBracket) {
    TW_TRY(flags, parse_strings_from(std::move(first)));
  } else if (first.token.kind == TokenKind::ConstantString && second && starts_string_list(*second)) {
    TW_TRY(out.variable, parse_variable_name_from(std::move(first), false));
    TW_TRY(flags, parse_strings());
  } else if (is_string_token(first) && second_is(TokenKind::Semicolon)) {
    TW_TRY(flags, parse_strings_from(std::move(first)));
  } else {
    return std::unexpected(token_error(first, ErrorType::of(ErrorKind::InvalidArguments)));
  }
  out.flags = compile_values(std::move(flags));
  instructions.emplace_back(std::move(out));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_reject(bool ereject) {
  TW_CHECK(check_command_capability(*this, ereject ? CapabilityKind::Ereject : CapabilityKind::Reject));
  TW_TRY(Value reason, parse_compiled_string());
  instructions.emplace_back(Reject{ereject, std::move(reason)});
  return {};
}

std::expected<void, CompileError> CompilerState::parse_error() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::Ihave));
  TW_TRY(Value message, parse_compiled_string());
  instructions.emplace_back(Error{std::move(message)});
  return {};
}

bool renumber_action_locals(Instruction& instruction, std::uint16_t base) {
  auto values = [base](std::vector<Value>& list) { renumber_locals(list, base); };
  auto one = [base](Value& value) { renumber_action_value(value, base); };
  auto maybe = [base](std::optional<Value>& value) { renumber_action_optional(value, base); };
  if (auto* f = std::get_if<FileInto>(&instruction)) {
    one(f->folder);
    values(f->flags);
    maybe(f->mailbox_id);
    maybe(f->special_use);
  } else if (auto* r = std::get_if<Redirect>(&instruction)) {
    one(r->address);
    one(r->deliver_by.date_time);
  } else if (auto* v = std::get_if<Vacation>(&instruction)) {
    one(v->reason);
    maybe(v->subject);
    maybe(v->from);
    renumber_fcc(v->fcc, base);
  } else if (auto* n = std::get_if<Notify>(&instruction)) {
    maybe(n->from);
    maybe(n->importance);
    maybe(n->message);
    one(n->method);
    values(n->options);
    renumber_fcc(n->fcc, base);
  } else if (auto* e = std::get_if<Error>(&instruction)) {
    one(e->message);
  } else if (auto* ef = std::get_if<EditFlags>(&instruction)) {
    if (ef->variable) renumber_action_variable(*ef->variable, base);
    values(ef->flags);
  } else if (auto* a = std::get_if<AddHeader>(&instruction)) {
    one(a->field_name);
    one(a->value);
  } else if (auto* d = std::get_if<DeleteHeader>(&instruction)) {
    one(d->field_name);
    values(d->value_patterns);
  } else if (auto* rp = std::get_if<Replace>(&instruction)) {
    one(rp->replacement);
    maybe(rp->subject);
    maybe(rp->from);
  } else if (auto* en = std::get_if<Enclose>(&instruction)) {
    one(en->body);
    maybe(en->subject);
    values(en->headers);
  } else if (auto* x = std::get_if<ExtractText>(&instruction)) {
    renumber_action_variable(x->variable, base);
    for (Modifier& m : x->modifiers) values(m.replace);
  } else if (auto* c = std::get_if<Convert>(&instruction)) {
    one(c->from_media_type);
    one(c->to_media_type);
    values(c->transcoding_params);
  } else if (auto* t = std::get_if<TestInstruction>(&instruction); t && t->test) {
    auto* tv = std::get_if<TestVacation>(t->test.get());
    if (!tv) return false;
    one(tv->reason);
    maybe(tv->handle);
    values(tv->addresses);
  } else {
    return false;
  }
  return true;
}

}  // namespace v1::sieve
