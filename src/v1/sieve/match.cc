// Match types, value compilation and the key lists of :matches and :regex.
#include "v1/sieve/case_map.h"
#include "v1/sieve/compiler_state.h"
#include "v1/sieve/regex_check.h"

namespace v1::sieve {
namespace {

constexpr std::string_view kRelational[] = {"gt", "ge", "lt", "le", "eq", "ne"};

WildcardPattern compile_pattern(std::string source, bool case_insensitive) {
  WildcardPattern p;
  p.case_insensitive = case_insensitive;
  std::vector<std::uint32_t> chars = code_points(source);
  bool escaped = false;
  std::vector<std::uint32_t> folded;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    std::uint32_t c = chars[i];
    if (!escaped && c == '\\') {
      escaped = true;
      continue;
    }
    if (!escaped && c == '*') {
      std::uint32_t run = 1;
      while (i + 1 < chars.size() && chars[i + 1] == '*') {
        ++run;
        ++i;
      }
      p.tokens.push_back({PatternTokenKind::StarRun, run});
      continue;
    }
    if (!escaped && c == '?') {
      p.tokens.push_back({PatternTokenKind::AnyChar, 0});
      continue;
    }
    escaped = false;
    folded.clear();
    if (case_insensitive) fold_pattern_char(c, folded);
    else folded.push_back(c);
    for (std::uint32_t f : folded) p.tokens.push_back({PatternTokenKind::Literal, f});
  }
  for (const auto& t : p.tokens)
    if (t.kind == PatternTokenKind::Literal && t.value >= 128) p.ascii_only = false;

  const auto& t = p.tokens;
  if (t.empty()) {
    p.shortcut = ShortcutKind::Exact;
  } else if (t.size() == 1 && t[0].kind == PatternTokenKind::StarRun) {
    p.shortcut = ShortcutKind::Suffix;
  } else {
    std::size_t begin = 0, end = t.size();
    bool leading = t.front().kind == PatternTokenKind::StarRun;
    bool trailing = t.back().kind == PatternTokenKind::StarRun;
    if (leading) ++begin;
    if (trailing) --end;
    bool plain = true;
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
      if (t[i].kind != PatternTokenKind::Literal) plain = false;
      else append_utf8(text, t[i].value);
    }
    if (plain) {
      p.shortcut = leading ? (trailing ? ShortcutKind::Contains : ShortcutKind::Suffix)
                           : (trailing ? ShortcutKind::Prefix : ShortcutKind::Exact);
      p.shortcut_text = std::move(text);
    }
  }
  p.source = std::move(source);
  return p;
}

}  // namespace

std::expected<MatchType, CompileError> CompilerState::parse_match_type(Word word) {
  MatchType m;
  switch (word) {
    case Word::Is: return m;
    case Word::Contains: m.kind = MatchKind::Contains; return m;
    case Word::List: m.kind = MatchKind::List; return m;
    case Word::Matches:
    case Word::Regex:
      m.kind = word == Word::Matches ? MatchKind::Matches : MatchKind::Regex;
      block.match_test_positions.push_back(static_cast<std::uint32_t>(instructions.size()));
      return m;
    case Word::Value:
    case Word::Count: break;
    default: return m;
  }
  m.kind = word == Word::Value ? MatchKind::Value : MatchKind::Count;
  auto next = tokenizer.next_token();
  if (!next) return std::unexpected(next.error());
  if (!*next)
    return std::unexpected(
        CompileError::at(tokenizer.line(), tokenizer.column(), ErrorType::of(ErrorKind::UnexpectedEOF)));
  const LocatedToken& t = **next;
  if (t.token.kind == TokenKind::ConstantString) {
    std::string text = to_text(t.token);
    for (std::size_t i = 0; i < std::size(kRelational); ++i)
      if (text == kRelational[i]) {
        m.relational = static_cast<RelationalMatch>(i);
        return m;
      }
  }
  return std::unexpected(
      CompileError::at(t.line_num, t.line_pos, ErrorType::unexpected_token("relational match", to_text(t.token))));
}

Value CompilerState::compile_value(Value value) {
  if (auto* text = std::get_if<ConstantText>(&value.v)) return Value{TextRef{intern_string(text->text)}};
  if (auto* number = std::get_if<ConstantNumber>(&value.v)) return Value{number->number};
  return value;
}

std::vector<Value> CompilerState::compile_values(std::vector<Value> values) {
  for (Value& v : values) v = compile_value(std::move(v));
  values.shrink_to_fit();
  return values;
}

std::expected<std::vector<Value>, CompileError> CompilerState::compile_key_list(MatchKind match,
                                                                                ComparatorKind comparator,
                                                                                std::vector<Value> keys) {
  if (match != MatchKind::Matches && match != MatchKind::Regex) return compile_values(std::move(keys));
  std::vector<Value> out;
  out.reserve(keys.size());
  for (Value& key : keys) {
    std::optional<std::string> text;
    if (auto* c = std::get_if<ConstantText>(&key.v)) text = std::move(c->text);
    else if (auto* r = std::get_if<TextRef>(&key.v)) text = std::string(strings.at(r->index));
    if (!text) {
      out.push_back(compile_value(std::move(key)));
      continue;
    }
    if (match == MatchKind::Matches) {
      out.push_back(Value{compile_pattern(std::move(*text), comparator == ComparatorKind::AsciiCaseMap)});
      continue;
    }
    if (auto message = check_regex(*text)) {
      auto next = tokenizer.next_token();
      if (!next) return std::unexpected(next.error());
      if (!*next)
        return std::unexpected(
            CompileError::at(tokenizer.line(), tokenizer.column(), ErrorType::of(ErrorKind::UnexpectedEOF)));
      return std::unexpected(CompileError::at((*next)->line_num, (*next)->line_pos,
                                              ErrorType::with_text(ErrorKind::InvalidRegex, *text + ": " + *message)));
    }
    out.push_back(Value{RegexText{std::move(*text)}});
  }
  return out;
}

}  // namespace v1::sieve
