#include "v1/sieve/tokenizer.h"

#include <limits>

#include "platform/text/utf8.h"
#include "v1/sieve/compiler.h"

namespace v1::sieve {
namespace {

bool is_word_byte(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '.' || c == '_';
}

bool is_blank_within_line(std::uint8_t c) { return c == '\t' || c == '\r' || c == ' '; }

std::optional<TokenKind> punctuation_kind(std::uint8_t c) {
  switch (c) {
    case '{': return TokenKind::LeftBrace;
    case '}': return TokenKind::RightBrace;
    case '[': return TokenKind::LeftBracket;
    case ']': return TokenKind::RightBracket;
    case '(': return TokenKind::LeftParen;
    case ')': return TokenKind::RightParen;
    case ',': return TokenKind::Comma;
    case ';': return TokenKind::Semicolon;
    default: return std::nullopt;
  }
}

// Digits with an optional k, m or g quantifier; saturates on a product that
// does not fit. Nothing when the digits do not read.
std::optional<std::uint64_t> read_bare_number(std::string_view text) {
  std::uint64_t multiplier = 1;
  switch (text.back()) {
    case 'k': multiplier = 1024; break;
    case 'm': multiplier = 1048576; break;
    case 'g': multiplier = 1073741824; break;
    default: break;
  }
  if (multiplier != 1) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (__builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, static_cast<unsigned>(c - '0'), &v))
      return std::nullopt;
  }
  std::uint64_t product;
  if (__builtin_mul_overflow(v, multiplier, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

}  // namespace

Tokenizer::Tokenizer(const Compiler& compiler, std::string_view script) : compiler_(compiler), script_(script) {
  buffer_.reserve(256);
  pushed_back_.reserve(2);
}

std::uint8_t Tokenizer::read_byte() {
  auto c = static_cast<std::uint8_t>(script_[index_++]);
  ++counter_;
  previous_ = c;
  return c;
}

void Tokenizer::start_word_if_empty() {
  if (!buffer_.empty()) return;
  word_line_ = line_;
  word_column_ = column();
}

LocatedToken Tokenizer::flush_word() {
  LocatedToken out;
  out.line_num = word_line_;
  out.line_pos = word_column_;
  if (auto word = word_from_text(buffer_)) {
    out.token = tag_ ? Token::tag(*word) : Token::identifier(*word);
  } else if (buffer_[0] < '0' || buffer_[0] > '9') {
    out.token = Token::unrecognized(tag_ ? ":" + buffer_ : buffer_);
  } else if (auto n = read_bare_number(buffer_)) {
    out.token = Token::bare_number(*n);
  } else {
    out.token = Token::unrecognized(buffer_);
  }
  if (tag_ && out.line_pos > 0) --out.line_pos;
  buffer_.clear();
  tag_ = false;
  return out;
}

Tokenizer::Result Tokenizer::finish_string() {
  if (buffer_.size() >= compiler_.max_string_size)
    return std::unexpected(CompileError::at(string_line_, string_column_, ErrorType::of(ErrorKind::StringTooLong)));
  bool variable = false;
  for (std::size_t i = 1; i < buffer_.size(); ++i)
    if (buffer_[i] == '{' && (buffer_[i - 1] == '$' || buffer_[i - 1] == '%')) variable = true;
  LocatedToken out;
  out.line_num = string_line_;
  out.line_pos = string_column_;
  if (variable) {
    out.token = Token::variable_string(buffer_);
  } else if (auto number = written_number(buffer_)) {
    out.token = Token::constant_number(*number);
  } else {
    out.token = Token::constant_text(platform::text::lossy_utf8(buffer_));
  }
  buffer_.clear();
  return out;
}

Tokenizer::Result Tokenizer::next_token() {
  if (!pushed_back_.empty()) {
    LocatedToken t = std::move(pushed_back_.back());
    pushed_back_.pop_back();
    return t;
  }
  while (!at_end()) {
    std::uint8_t p = previous_;
    std::uint8_t c = read_byte();
    switch (state_) {
      case ScanState::Normal: {
        if (is_word_byte(c)) {
          start_word_if_empty();
          buffer_ += static_cast<char>(c);
          while (!at_end() && is_word_byte(static_cast<std::uint8_t>(script_[index_])))
            buffer_ += static_cast<char>(read_byte());
          continue;
        }
        if (c >= 'A' && c <= 'Z') {
          start_word_if_empty();
          buffer_ += static_cast<char>(c - 'A' + 'a');
          continue;
        }
        if (auto kind = punctuation_kind(c)) {
          LocatedToken punct{Token::punctuation(*kind), line_, column()};
          if (buffer_.empty()) return punct;
          pushed_back_.push_back(std::move(punct));
          return flush_word();
        }
        switch (c) {
          case '\t':
          case '\r':
          case ' ':
            while (!at_end() && is_blank_within_line(static_cast<std::uint8_t>(script_[index_]))) read_byte();
            break;
          case '\n':
            new_line();
            break;
          case '"':
            state_ = ScanState::QuotedString;
            string_line_ = line_;
            string_column_ = column();
            break;
          case '#':
            state_ = ScanState::LineComment;
            break;
          case '/': {
            if (at_end()) return std::unexpected(error_here(ErrorType::with_number(ErrorKind::InvalidCharacter, c)));
            std::uint8_t next = read_byte();
            if (next != '*')
              return std::unexpected(error_here(ErrorType::with_number(ErrorKind::InvalidCharacter, next)));
            previous_ = 0;
            state_ = ScanState::BlockComment;
            string_line_ = line_;
            string_column_ = column();
            break;
          }
          case ':': {
            if (buffer_ == "text") {
              state_ = ScanState::MultiLine;
              string_line_ = line_;
              string_column_ = column();
              while (!at_end()) {
                if (read_byte() == '\n') {
                  new_line();
                  break;
                }
              }
              buffer_.clear();
              tag_ = false;
              continue;
            }
            bool letter_follows = !at_end() && ((script_[index_] >= 'a' && script_[index_] <= 'z') ||
                                                (script_[index_] >= 'A' && script_[index_] <= 'Z'));
            if (buffer_.empty() && letter_follows) {
              tag_ = true;
              continue;
            }
            LocatedToken colon{Token::punctuation(TokenKind::Colon), line_, column()};
            if (buffer_.empty()) return colon;
            pushed_back_.push_back(std::move(colon));
            return flush_word();
          }
          default:
            return std::unexpected(error_here(ErrorType::with_number(ErrorKind::InvalidCharacter, c)));
        }
        if (!buffer_.empty()) return flush_word();
        continue;
      }
      case ScanState::QuotedString: {
        if (c == '"' && p != '\\') {
          state_ = ScanState::Normal;
          return finish_string();
        }
        if (c == '\\') {
          if (p != '\\') continue;
          buffer_ += '\\';
          previous_ = 0;
        } else if (c == '\n') {
          new_line();
          buffer_ += '\n';
        } else if (p == '\\') {
          buffer_ += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : static_cast<char>(c);
        } else {
          buffer_ += static_cast<char>(c);
        }
        while (!at_end()) {
          char n = script_[index_];
          if (n == '"' || n == '\\' || n == '\n') break;
          buffer_ += static_cast<char>(read_byte());
        }
        continue;
      }
      case ScanState::MultiLine: {
        if (c == '\n') {
          new_line();
          buffer_ += '\n';
          continue;
        }
        if (c != '.' || p != '\n') {
          buffer_ += static_cast<char>(c);
          continue;
        }
        if (at_end()) continue;
        std::uint8_t n = read_byte();
        bool ends = n == '\n';
        if (n == '\r' && !at_end() && script_[index_] == '\n') {
          read_byte();
          ends = true;
        }
        if (ends) {
          new_line();
          state_ = ScanState::Normal;
          return finish_string();
        }
        buffer_ += '.';
        if (n != '.') buffer_ += static_cast<char>(n);
        continue;
      }
      case ScanState::BlockComment:
        if (c == '\n') new_line();
        else if (c == '/' && p == '*') state_ = ScanState::Normal;
        continue;
      case ScanState::LineComment:
        if (c == '\n') {
          new_line();
          state_ = ScanState::Normal;
          continue;
        }
        while (!at_end() && script_[index_] != '\n') read_byte();
        continue;
    }
  }
  switch (state_) {
    case ScanState::BlockComment:
      return std::unexpected(CompileError::at(string_line_, string_column_, ErrorType::of(ErrorKind::UnterminatedComment)));
    case ScanState::QuotedString:
      return std::unexpected(CompileError::at(string_line_, string_column_, ErrorType::of(ErrorKind::UnterminatedString)));
    case ScanState::MultiLine:
      return std::unexpected(CompileError::at(string_line_, string_column_, ErrorType::of(ErrorKind::UnterminatedMultiline)));
    default:
      return std::nullopt;
  }
}

}  // namespace v1::sieve
