// The tokenizer: one pass over the input with one byte of look-ahead.
//
// Byte classes: CR is never taken (lines end at line feeds only); spaces and
// tabs are trimmed at the edges of a token when `trim_whitespace` is on;
// the five stop characters end a token when their switch is on and the
// tokenizer is outside double quotes; '"' toggles quoting under `unquote`;
// control bytes are dropped under `drop_control`; a backslash escapes the
// next byte (n and N give LF, r and R give CR); a line feed followed by a
// space or tab is a fold and is dropped with that one byte.
#include <utility>

#include "platform/text/utf8.h"
#include "v016/quillet/parser.h"

namespace v016::quillet {
namespace {

bool is_control(unsigned char c) {
  return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

bool is_base64_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

}  // namespace

std::string Token::into_text() && {
  if (owned && platform::text::is_valid_utf8(buffer)) return std::move(buffer);
  return platform::text::lossy_utf8(bytes());
}

std::string Token::text() const { return platform::text::lossy_utf8(bytes()); }

Parser::Parser(std::string_view input) : input_(input) { tokens.reserve(10); }

std::optional<Parser::Byte> Parser::read_byte() {
  if (peeked_) {
    const uint64_t at = *peeked_;
    peeked_.reset();
    return Byte{static_cast<unsigned char>(input_[at]), at};
  }
  if (at_end_ || position_ >= input_.size()) {
    at_end_ = true;
    return std::nullopt;
  }
  const uint64_t at = position_++;
  return Byte{static_cast<unsigned char>(input_[at]), at};
}

std::optional<Parser::Byte> Parser::peek_byte() {
  auto b = read_byte();
  if (b) peeked_ = b->offset;
  return b;
}

std::optional<Token> Parser::token() {
  std::optional<uint64_t> start;
  std::optional<uint64_t> end;
  std::optional<uint64_t> pending_ws;
  bool in_quotes = false;
  bool owned = false;
  std::string buffer;

  auto take = [&](unsigned char c, uint64_t offset) {
    if (!start) start = offset;
    end = offset;
    pending_ws.reset();
    if (owned) buffer.push_back(static_cast<char>(c));
  };
  // Appends the spaces and tabs skipped since `pending_ws` up to `upto`.
  auto append_pending = [&](uint64_t upto) {
    if (!pending_ws) return;
    for (uint64_t i = *pending_ws; i < upto; ++i) {
      const char c = input_[i];
      if (c == ' ' || c == '\t') buffer.push_back(c);
    }
  };
  auto to_buffer = [&] {
    if (owned) return;
    owned = true;
    if (start) buffer.assign(input_.substr(*start, *end - *start + 1));
  };
  auto finish = [&](TokenStop stop, uint64_t stop_offset) {
    Token t;
    t.stop = stop;
    if (!start) {
      t.start = t.end = stop_offset;
      t.slice = input_.substr(stop_offset < input_.size() ? stop_offset : input_.size(), 0);
      return t;
    }
    t.start = *start;
    t.end = *end;
    if (owned) {
      t.owned = true;
      t.buffer = std::move(buffer);
    } else {
      t.slice = input_.substr(*start, *end - *start + 1);
    }
    last_token_end = *end;
    return t;
  };

  for (;;) {
    const auto b = read_byte();
    if (!b) {
      if (!start) return std::nullopt;
      return finish(TokenStop::LineEnd, input_.size());
    }
    const unsigned char c = b->value;
    const uint64_t at = b->offset;
    switch (c) {
      case '\r':
        continue;
      case ' ':
      case '\t':
        if (trim_whitespace && !in_quotes) {
          const bool skip = !owned || (!buffer.empty() && static_cast<unsigned char>(buffer.back()) == c);
          if (skip) {
            if (!pending_ws) pending_ws = at;
            continue;
          }
        }
        take(c, at);
        continue;
      case ':':
      case ';':
      case ',':
      case '=':
      case '.': {
        const bool stops = !in_quotes && ((c == ':' && stop_colon) || (c == ';' && stop_semicolon) ||
                                          (c == ',' && stop_comma) || (c == '=' && stop_equal) ||
                                          (c == '.' && stop_dot));
        if (stops) {
          const TokenStop stop = c == ':'   ? TokenStop::Colon
                                 : c == ';' ? TokenStop::Semicolon
                                 : c == ',' ? TokenStop::Comma
                                 : c == '=' ? TokenStop::Equal
                                            : TokenStop::Dot;
          return finish(stop, at);
        }
        take(c, at);
        continue;
      }
      case '"':
        if (unquote) {
          in_quotes = !in_quotes;
          continue;
        }
        take(c, at);
        continue;
      case '\\': {
        std::optional<Byte> e;
        for (;;) {
          e = read_byte();
          if (!e) break;
          if (e->value == '\t' || e->value == '\r') continue;
          if (e->value == '\n') {
            const auto after = peek_byte();
            if (after && (after->value == ' ' || after->value == '\t')) {
              read_byte();
              continue;
            }
            // A line end that is not a fold ends the token; a slice keeps
            // the backslash, a buffer leaves it out.
            if (!owned) take(c, at);
            if (!after) at_end_ = true;
            return finish(TokenStop::LineEnd, e->offset);
          }
          break;
        }
        if (!e) {
          take(c, at);
          return finish(TokenStop::LineEnd, input_.size());
        }
        unsigned char escaped = e->value;
        if (escaped == 'n' || escaped == 'N') escaped = '\n';
        if (escaped == 'r' || escaped == 'R') escaped = '\r';
        if (!owned) {
          to_buffer();
          if (start) append_pending(at);
        }
        take(escaped, e->offset);
        continue;
      }
      case '\n': {
        if (qp_soft_breaks && start) {
          const unsigned char last = owned ? static_cast<unsigned char>(buffer.back())
                                           : static_cast<unsigned char>(input_[*end]);
          if (last == '=') {
            end = at;
            pending_ws.reset();
            if (owned) buffer.push_back('\n');
            continue;
          }
        }
        const auto next = peek_byte();
        if (next && (next->value == ' ' || next->value == '\t')) {
          read_byte();
          if (start) {
            to_buffer();
            append_pending(at);
          }
          pending_ws.reset();
          continue;
        }
        if (!next) {
          at_end_ = true;
          return finish(TokenStop::LineEnd, at);
        }
        if (base64_continuation) {
          bool any = false;
          bool only = true;
          for (uint64_t i = next->offset; i < input_.size() && input_[i] != '\n'; ++i) {
            const unsigned char x = static_cast<unsigned char>(input_[i]);
            if (is_base64_char(x)) {
              any = true;
            } else if (x != '\r') {
              only = false;
              break;
            }
          }
          if (any && only) {
            if (start) to_buffer();
            continue;
          }
        }
        return finish(TokenStop::LineEnd, at);
      }
      default:
        if (drop_control && is_control(c)) {
          if (start) to_buffer();
          continue;
        }
        take(c, at);
        continue;
    }
  }
}

TokenStop Parser::skip_line() {
  while (auto t = token()) {
    if (t->stop == TokenStop::LineEnd) return TokenStop::LineEnd;
  }
  return TokenStop::LineEnd;
}

}  // namespace v016::quillet
