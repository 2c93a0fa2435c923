#include "v1/common/expr/tokenizer/tokenizer.h"

#include <charconv>
#include <fmt/format.h>

#include "v1/common/expr/tokenizer/duration.h"
#include "v1/common/expr/vocabulary.h"

namespace v1::common::expr::tokenizer {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_whitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// A byte as the character of that code, UTF-8 encoded.
std::string byte_as_char(char c) {
  auto b = static_cast<unsigned char>(c);
  if (b < 0x80) return std::string(1, c);
  return {char(0xC0 | (b >> 6)), char(0x80 | (b & 0x3F))};
}

std::string unexpected_end() { return "Unexpected end of expression"; }

}  // namespace

void Tokenizer::clear_word() {
  word_start_ = word_end_ = pos_;
  has_letter_ = has_digit_ = has_dot_ = false;
}

std::expected<std::optional<Token>, std::string> Tokenizer::next() {
  if (pending_) {
    Token t = std::move(*pending_);
    pending_.reset();
    return t;
  }
  while (!finished_ && pos_ < text_.size()) {
    char c = text_[pos_++];
    bool joins = is_letter(c) || is_digit(c) || c == '.' ||
                 (c == '*' && word_pending() && text_[word_end_ - 1] == '.') ||
                 (c == ':' && word_pending() && has_dot_);
    if (joins) {
      if (!word_pending()) word_start_ = pos_ - 1;
      word_end_ = pos_;
      has_letter_ |= is_letter(c);
      has_digit_ |= is_digit(c);
      has_dot_ |= c == '.';
      continue;
    }
    if (c == '(' && word_pending()) {
      std::string_view name = word();
      std::expected<Token, std::string> token;
      if (name == "matches" || name == "metric" || name == "system") {
        token = special_form(name);
      } else {
        unary_ = false;
        token = classify_word();
      }
      clear_word();
      if (!token) return std::unexpected(token.error());
      ++depth_;
      unary_ = true;
      pending_ = Token::simple(Token::Kind::OpenParen);
      return std::move(*token);
    }
    std::optional<Token> word_token;
    if (word_pending()) {
      unary_ = false;
      auto token = classify_word();
      if (!token) return std::unexpected(token.error());
      word_token = std::move(*token);
      word_start_ = word_end_ = pos_;
      has_letter_ = has_digit_ = has_dot_ = false;
    }
    auto punct = punctuation(c);
    if (!punct) return std::unexpected(punct.error());
    clear_word();
    if (word_token) {
      pending_ = std::move(*punct);
      return word_token;
    }
    if (*punct) return punct;
  }
  if (depth_ != 0) return std::unexpected(std::string("Unmatched open parenthesis"));
  if (word_pending()) {
    auto token = classify_word();
    clear_word();
    if (!token) return std::unexpected(token.error());
    return std::move(*token);
  }
  return std::nullopt;
}

std::expected<std::optional<Token>, std::string> Tokenizer::punctuation(char c) {
  using K = Token::Kind;
  auto peek = [&](char want) {
    if (pos_ < text_.size() && text_[pos_] == want) {
      ++pos_;
      return true;
    }
    return false;
  };
  switch (c) {
    case '\n': case '\r': case ' ':
      return std::nullopt;
    case '\'': case '"': {
      auto s = string_literal(c);
      if (!s) return std::unexpected(s.error());
      unary_ = false;
      return Token::constant(std::move(*s));
    }
    case '+': unary_ = true; return Token::binary(BinaryOp::Add);
    case '*': unary_ = true; return Token::binary(BinaryOp::Multiply);
    case '/': unary_ = true; return Token::binary(BinaryOp::Divide);
    case '^': unary_ = true; return Token::binary(BinaryOp::Xor);
    case '-':
      if (unary_) {
        unary_ = false;
        return Token::unary(UnaryOp::Minus);
      }
      unary_ = true;
      return Token::binary(BinaryOp::Subtract);
    case '&': peek('&'); unary_ = true; return Token::binary(BinaryOp::And);
    case '|': peek('|'); unary_ = true; return Token::binary(BinaryOp::Or);
    case '=': {
      BinaryOp op = BinaryOp::Equal;
      if (peek('=')) op = BinaryOp::Equal;
      else if (peek('<')) op = BinaryOp::LessOrEqual;
      else if (peek('>')) op = BinaryOp::GreaterOrEqual;
      unary_ = true;
      return Token::binary(op);
    }
    case '!':
      if (peek('=')) {
        unary_ = true;
        return Token::binary(BinaryOp::NotEqual);
      }
      unary_ = false;
      return Token::unary(UnaryOp::Not);
    case '<': { auto op = peek('=') ? BinaryOp::LessOrEqual : BinaryOp::Less; unary_ = true; return Token::binary(op); }
    case '>': { auto op = peek('=') ? BinaryOp::GreaterOrEqual : BinaryOp::Greater; unary_ = true; return Token::binary(op); }
    case '(': ++depth_; unary_ = true; return Token::simple(K::OpenParen);
    case ')':
      if (depth_ == 0) return std::unexpected(std::string("Unmatched close parenthesis"));
      --depth_;
      unary_ = false;
      return Token::simple(K::CloseParen);
    case '[': unary_ = false; return Token::simple(K::OpenBracket);
    case ']': unary_ = false; return Token::simple(K::CloseBracket);
    case ',': unary_ = true; return Token::simple(K::Comma);
    case '}': finished_ = true; return std::nullopt;
    default:
      return std::unexpected(fmt::format("Invalid character {}", byte_as_char(c)));
  }
}

std::expected<std::string, std::string> Tokenizer::string_literal(char quote) {
  std::size_t start = pos_;
  std::size_t end = start;
  while (end < text_.size() && !(text_[end] == quote && text_[end - 1] != '\\')) ++end;
  if (end >= text_.size()) return std::unexpected(std::string("Unterminated string"));
  std::string out;
  out.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) {
    char c = text_[i];
    if (c == '\\' && i + 1 < end) {
      char e = text_[i + 1];
      if (e == 'n' || e == 'r' || e == 't') {
        out.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : '\t');
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  pos_ = end + 1;
  return out;
}

void Tokenizer::skip_whitespace() {
  while (pos_ < text_.size() && is_whitespace(text_[pos_])) ++pos_;
}

std::expected<char, std::string> Tokenizer::expect(std::string_view chars) {
  if (pos_ >= text_.size()) return std::unexpected(unexpected_end());
  char c = text_[pos_];
  if (chars.find(c) == std::string_view::npos)
    return std::unexpected(fmt::format("Expected {}, found invalid character {}", chars[0], byte_as_char(c)));
  ++pos_;
  return c;
}

std::expected<Token, std::string> Tokenizer::special_form(std::string_view name) {
  skip_whitespace();
  auto quote = expect("'\"");
  if (!quote) return std::unexpected(quote.error());
  auto literal = string_literal(*quote);
  if (!literal) return std::unexpected(literal.error());
  if (name == "matches") {
    auto pattern = Pattern::compile(*literal);
    if (!pattern) return std::unexpected(pattern.error());
    skip_whitespace();
    auto comma = expect(",");
    if (!comma) return std::unexpected(comma.error());
    return Token{.kind = Token::Kind::Regex, .pattern = std::move(*pattern)};
  }
  std::optional<std::uint16_t> id;
  if (name == "metric") {
    id = find_metric(*literal);
    if (!id) return std::unexpected(fmt::format("Invalid metric name {}", *literal));
  } else {
    id = find_system_value(*literal);
    if (!id) return std::unexpected(fmt::format("Invalid system variable name {}", *literal));
  }
  return Token{.kind = Token::Kind::Setting, .id = *id};
}

std::expected<Token, std::string> Tokenizer::classify_word() {
  std::string_view w = word();
  if (has_digit_ && !has_letter_ && !has_dot_) {
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
    if (ec != std::errc() || end != w.data() + w.size())
      return std::unexpected(fmt::format("Invalid integer value {}", w));
    return Token::constant(n);
  }
  if (has_digit_ && has_dot_ && !has_letter_) {
    double d = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), d);
    if (ec != std::errc() || end != w.data() + w.size())
      return std::unexpected(fmt::format("Invalid float value {}", w));
    return Token::constant(d);
  }
  if (w == "true") return Token::constant(std::int64_t{1});
  if (w == "false") return Token::constant(std::int64_t{0});
  if (w.size() >= 2 && w[0] == '$') {
    std::string_view rest = w.substr(1);
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (ec == std::errc() && end == rest.data() + rest.size() && is_digit(rest[0]))
      return Token{.kind = Token::Kind::NumberedVariable, .number = n};
    return Token{.kind = Token::Kind::NamedVariable, .name = std::string(rest)};
  }
  if (auto f = find_function(w))
    return Token{.kind = Token::Kind::Function, .number = f->id, .args = f->args, .name = std::string(f->name)};
  if (auto v = find_variable(w)) {
    if (!allowed_.allows_variable(*v)) return std::unexpected(fmt::format("Variable {} not allowed in this context", w));
    return Token{.kind = Token::Kind::Variable, .id = *v};
  }
  if (auto k = find_constant(w)) {
    if (!allowed_.allows_constant(*k)) return std::unexpected(fmt::format("Constant {} not allowed in this context", w));
    return Token::constant(NamedConstant{*k});
  }
  if (auto millis = parse_duration_millis(w)) return Token::constant(*millis);
  return std::unexpected(fmt::format("Invalid variable or constant {}", w));
}

}  // namespace v1::common::expr::tokenizer
