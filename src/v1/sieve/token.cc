#include "v1/sieve/token.h"

#include "platform/text/utf8.h"

namespace v1::sieve {

std::string to_text(const Token& token) {
  switch (token.kind) {
    case TokenKind::LeftBrace: return "{";
    case TokenKind::RightBrace: return "}";
    case TokenKind::LeftBracket: return "[";
    case TokenKind::RightBracket: return "]";
    case TokenKind::LeftParen: return "(";
    case TokenKind::RightParen: return ")";
    case TokenKind::Comma: return ",";
    case TokenKind::Semicolon: return ";";
    case TokenKind::Colon: return ":";
    case TokenKind::ConstantString: return token.number ? to_text(*token.number) : token.text;
    case TokenKind::VariableString: return platform::text::lossy_utf8(token.text);
    case TokenKind::BareNumber: return std::to_string(token.bare);
    case TokenKind::Identifier: return std::string(to_text(token.word));
    case TokenKind::Tag: return ":" + std::string(to_text(token.word));
    case TokenKind::Unrecognized: return token.text;
  }
  return {};
}

}  // namespace v1::sieve
