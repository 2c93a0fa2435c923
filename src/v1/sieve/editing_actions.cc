// Header editing (addheader, deleteheader) and MIME editing (replace,
// enclose, extracttext, convert). Header field names are checked when they
// are constants; an invalid name, an oversized header value and ":anychild"
// without ":mime" are reported at the token after the offending argument.
#include <algorithm>
#include <utility>

#include "platform/try.h"
#include "v1/sieve/action_parsing.h"
#include "v1/sieve/compiler.h"

namespace v1::sieve {
namespace {

// The byte length of a constant text value; none for numbers and templates.
std::optional<std::size_t> constant_text_length(const CompilerState& state, const Value& value) {
  if (const auto* text = std::get_if<ConstantText>(&value.v)) return text->text.size();
  if (const auto* ref = std::get_if<TextRef>(&value.v)) return state.strings.at(ref->index).size();
  return std::nullopt;
}

// A field-name argument in header-name form, or InvalidHeaderName at the
// token after it.
std::expected<Value, CompileError> header_field_name(CompilerState& state, Value value) {
  std::variant<Value, std::uint32_t> name = state.to_header_name(std::move(value));
  if (auto* valid = std::get_if<Value>(&name)) return std::move(*valid);
  return std::unexpected(error_at_next_token(state, ErrorType::of(ErrorKind::InvalidHeaderName)));
}

Comparator comparator_from_name(std::string name) {
  if (name == "i;octet") return Comparator{ComparatorKind::Octet, {}};
  if (name == "i;ascii-casemap") return Comparator{ComparatorKind::AsciiCaseMap, {}};
  if (name == "i;ascii-numeric") return Comparator{ComparatorKind::AsciiNumeric, {}};
  return Comparator::other(std::move(name));
}

std::optional<ModifierKind> plain_modifier(Word word) {
  switch (word) {
    case Word::Lower: return ModifierKind::Lower;
    case Word::Upper: return ModifierKind::Upper;
    case Word::Lowerfirst: return ModifierKind::LowerFirst;
    case Word::Upperfirst: return ModifierKind::UpperFirst;
    case Word::Quotewildcard: return ModifierKind::QuoteWildcard;
    case Word::Quoteregex: return ModifierKind::QuoteRegex;
    case Word::Length: return ModifierKind::Length;
    default: return std::nullopt;
  }
}

}  // namespace

std::expected<void, CompileError> CompilerState::parse_addheader() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::EditHeader));
  AddHeader out;
  std::optional<Value> field_name;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag && t.token.word == Word::Last) {
      TW_CHECK(claim_action_tag(*this, 0, std::nullopt, t));
      out.last = true;
      continue;
    }
    TW_TRY(Value argument, parse_string_from(std::move(t)));
    if (!field_name) {
      TW_TRY(field_name, header_field_name(*this, std::move(argument)));
      continue;
    }
    if (std::optional<std::size_t> length = constant_text_length(*this, argument);
        length && *length > compiler.max_header_size)
      return std::unexpected(error_at_next_token(*this, ErrorType::of(ErrorKind::HeaderTooLong)));
    out.value = compile_value(std::move(argument));
    break;
  }
  out.field_name = std::move(*field_name);
  instructions.emplace_back(std::move(out));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_deleteheader() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::EditHeader));
  DeleteHeader out;
  std::optional<std::uint64_t> index;
  bool last = false, mime = false;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag) {
      switch (t.token.word) {
        case Word::Index: {
          TW_CHECK(claim_action_tag(*this, 2, std::nullopt, t));
          TW_TRY(index, parse_number(65535));
          continue;
        }
        case Word::Last:
          TW_CHECK(claim_action_tag(*this, 3, std::nullopt, t));
          last = true;
          continue;
        case Word::Comparator: {
          TW_CHECK(claim_action_tag(*this, 1, std::nullopt, t));
          TW_TRY(std::string name, parse_constant_string());
          out.comparator = comparator_from_name(std::move(name));
          continue;
        }
        case Word::Is:
        case Word::Contains:
        case Word::Matches:
        case Word::Count:
        case Word::Value:
        case Word::Regex: {
          Word w = t.token.word;
          std::optional<CapabilityKind> capability;
          if (w == Word::Count || w == Word::Value) capability = CapabilityKind::Relational;
          if (w == Word::Regex) capability = CapabilityKind::Regex;
          TW_CHECK(claim_action_tag(*this, 0, capability, t));
          TW_TRY(out.match_type, parse_match_type(w));
          continue;
        }
        case Word::Mime:
          TW_CHECK(claim_action_tag(*this, 4, CapabilityKind::Mime, t));
          mime = true;
          continue;
        case Word::Anychild:
          TW_CHECK(claim_action_tag(*this, 5, CapabilityKind::Mime, t));
          out.mime_anychild = true;
          continue;
        default: break;
      }
    }
    TW_TRY(Value argument, parse_string_from(std::move(t)));
    TW_TRY(out.field_name, header_field_name(*this, std::move(argument)));
    break;
  }
  if (out.mime_anychild && !mime)
    return std::unexpected(error_at_next_token(*this, ErrorType::with_text(ErrorKind::MissingTag, ":mime")));
  auto next = tokenizer.next_token();
  if (next && *next) {
    bool patterns = starts_string_list(**next);
    tokenizer.unget(std::move(**next));
    if (patterns) {
      TW_TRY(std::vector<Value> keys, parse_strings());
      TW_TRY(out.value_patterns, compile_key_list(out.match_type.kind, out.comparator.kind, std::move(keys)));
    }
  }
  if (index) {
    auto n = static_cast<std::int32_t>(*index);
    out.index = last ? -n : n;
  }
  instructions.emplace_back(std::move(out));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_replace() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::Replace));
  Replace out;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag) {
      switch (t.token.word) {
        case Word::Mime:
          TW_CHECK(claim_action_tag(*this, 0, std::nullopt, t));
          out.mime = true;
          continue;
        case Word::Subject: {
          TW_CHECK(claim_action_tag(*this, 1, std::nullopt, t));
          TW_TRY(out.subject, parse_compiled_string());
          continue;
        }
        case Word::From: {
          TW_CHECK(claim_action_tag(*this, 2, std::nullopt, t));
          TW_TRY(out.from, parse_compiled_string());
          continue;
        }
        default: break;
      }
    }
    TW_TRY(out.replacement, parse_compiled_string_from(std::move(t)));
    break;
  }
  instructions.emplace_back(std::move(out));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_enclose() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::Enclose));
  Enclose out;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag) {
      if (t.token.word == Word::Subject) {
        TW_CHECK(claim_action_tag(*this, 0, std::nullopt, t));
        TW_TRY(out.subject, parse_compiled_string());
        continue;
      }
      if (t.token.word == Word::Headers) {
        TW_CHECK(claim_action_tag(*this, 1, std::nullopt, t));
        TW_TRY(std::vector<Value> headers, parse_strings());
        out.headers = compile_values(std::move(headers));
        continue;
      }
    }
    TW_TRY(out.body, parse_compiled_string_from(std::move(t)));
    break;
  }
  instructions.emplace_back(std::move(out));
  return {};
}

std::expected<void, CompileError> CompilerState::parse_extracttext() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::ExtractText));
  std::optional<std::uint32_t> first;
  std::vector<Modifier> modifiers;
  bool local = false;
  while (true) {
    TW_TRY(LocatedToken t, next_token_required());
    if (t.token.kind == TokenKind::Tag) {
      Word w = t.token.word;
      if (w == Word::First) {
        TW_CHECK(claim_action_tag(*this, 0, std::nullopt, t));
        TW_TRY(std::uint64_t n, parse_number(4294967295u));
        first = static_cast<std::uint32_t>(n);
        continue;
      }
      if (std::optional<ModifierKind> kind = plain_modifier(w)) {
        bool present = std::any_of(modifiers.begin(), modifiers.end(), [&](const Modifier& m) { return m.kind == *kind; });
        if (!present) modifiers.push_back(Modifier{*kind, {}});
        continue;
      }
      if (w == Word::Replace) {
        TW_TRY(LocatedToken from_token, next_token_required());
        TW_TRY(LocatedToken to_token, next_token_required());
        TW_TRY(Value from, parse_compiled_string_from(std::move(from_token)));
        TW_TRY(Value to, parse_compiled_string_from(std::move(to_token)));
        Modifier replace{ModifierKind::Replace, {}};
        replace.replace.push_back(std::move(from));
        replace.replace.push_back(std::move(to));
        modifiers.push_back(std::move(replace));
        continue;
      }
      if (w == Word::Local) {
        local = true;
        continue;
      }
    }
    TW_TRY(Variable variable, parse_variable_name_from(std::move(t), local));
    sort_modifiers(modifiers);
    modifiers.shrink_to_fit();
    instructions.emplace_back(ExtractText{first, std::move(variable), std::move(modifiers)});
    return {};
  }
}

std::expected<void, CompileError> CompilerState::parse_convert() {
  TW_CHECK(check_command_capability(*this, CapabilityKind::Convert));
  TW_TRY(Value from, parse_compiled_string());
  TW_TRY(Value to, parse_compiled_string());
  TW_TRY(std::vector<Value> params, parse_strings());
  instructions.emplace_back(Convert{std::move(from), std::move(to), compile_values(std::move(params)), false});
  return {};
}

}  // namespace v1::sieve
