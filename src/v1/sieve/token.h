// The tokens of a Sieve script, as the tokenizer hands them to the parsers,
// with the texts by which an UnexpectedToken error names them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "v1/sieve/keyword.h"
#include "v1/sieve/number.h"

namespace v1::sieve {

enum class TokenKind : std::uint8_t {
  LeftBrace = 0, RightBrace, LeftBracket, RightBracket, LeftParen, RightParen, Comma, Semicolon,
  ConstantString = 8, VariableString = 9, BareNumber = 10, Identifier = 11, Tag = 12,
  Unrecognized = 13, Colon = 14,
};

// Which fields a kind uses: ConstantString `number` when the string is a
// written number, else `text`; VariableString `text` (raw bytes, maybe not
// UTF-8); BareNumber `bare`; Identifier and Tag `word`; Unrecognized `text`
// (lower case, with the leading ':' of a tag).
struct Token {
  TokenKind kind = TokenKind::Semicolon;
  std::string text;
  std::optional<Number> number;
  std::uint64_t bare = 0;
  Word word = Word::Not;

  static Token punctuation(TokenKind k) { return Token{k, {}, {}, 0, Word::Not}; }
  static Token constant_text(std::string t) { return Token{TokenKind::ConstantString, std::move(t), {}, 0, Word::Not}; }
  static Token constant_number(Number n) { return Token{TokenKind::ConstantString, {}, n, 0, Word::Not}; }
  static Token variable_string(std::string b) { return Token{TokenKind::VariableString, std::move(b), {}, 0, Word::Not}; }
  static Token bare_number(std::uint64_t v) { return Token{TokenKind::BareNumber, {}, {}, v, Word::Not}; }
  static Token identifier(Word w) { return Token{TokenKind::Identifier, {}, {}, 0, w}; }
  static Token tag(Word w) { return Token{TokenKind::Tag, {}, {}, 0, w}; }
  static Token unrecognized(std::string t) { return Token{TokenKind::Unrecognized, std::move(t), {}, 0, Word::Not}; }

  friend bool operator==(const Token&, const Token&) = default;
};

struct LocatedToken {
  Token token;
  std::uint64_t line_num = 0;
  std::uint64_t line_pos = 0;
  friend bool operator==(const LocatedToken&, const LocatedToken&) = default;
};

// "{", ";", the string's text or number, the bare number in decimal, the
// keyword, ":" and the keyword for a tag, or the unrecognized text.
std::string to_text(const Token& token);

}  // namespace v1::sieve
