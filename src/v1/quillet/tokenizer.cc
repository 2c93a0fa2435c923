// The content-line tokenizer: one pass from the parser's position, looking
// each byte's class up in a table and testing it against the active stop set.
//
// Content goes into the token as a view while it is one contiguous input
// range equal to the text; the first byte that breaks that (a fold, an
// escape, a dropped byte, a held-back blank run) copies the text so far into
// an owned string.
#include <algorithm>
#include <array>
#include <utility>

#include "platform/text/utf8.h"
#include "v1/quillet/parser.h"

namespace v1::quillet {
namespace {

using namespace stop_bits;

constexpr std::array<StopSet, 256> make_classes() {
  std::array<StopSet, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = kControl;
  t[0x7F] = kControl;
  t['\t'] = kWhitespace;
  t[' '] = kWhitespace;
  t['\n'] = kLineEnd;
  t['\r'] = kLineEnd;
  t['\\'] = kBackslash;
  t['"'] = kQuote;
  t[':'] = kColon;
  t[';'] = kSemicolon;
  t[','] = kComma;
  t['='] = kEquals;
  t['.'] = kDot;
  t['^'] = kCaret;
  return t;
}
constexpr std::array<StopSet, 256> kClasses = make_classes();

constexpr StopSet kQuotedActive = kLineEnd | kBackslash | kQuote | kControl | kCaret;

bool is_blank_tokenizer(char c) { return c == ' ' || c == '\t'; }

bool is_base64_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// Length of the UTF-8 sequence a lead byte announces (1 for a stray byte).
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

class TokenBuilder {
 public:
  explicit TokenBuilder(std::string_view input) : input_(input) {}

  bool begun() const { return begun_; }

  // Appends `text`, which the input bytes `first`..`last` gave.
  void add(std::string_view text, uint64_t first, uint64_t last) {
    const bool literal = input_.substr(first, text.size()) == text && last == first + text.size() - 1;
    if (!begun_) {
      begun_ = true;
      start_ = first;
      if (!literal) {
        owned_ = true;
        buffer_.assign(text);
      }
      end_ = last;
      return;
    }
    if (!owned_ && literal && first == end_ + 1) {
      end_ = last;
      return;
    }
    to_owned();
    buffer_.append(text);
    end_ = last;
  }
  void add_byte(uint64_t at) { add(input_.substr(at, 1), at, at); }

  // Blanks after content wait until content follows; dropped at the stop.
  void hold_blank(uint64_t at) { held_.push_back(at); }
  bool holding() const { return !held_.empty(); }
  void flush_held() {
    for (uint64_t at : held_) add_byte(at);
    held_.clear();
  }
  // Before the token has begun there is nothing to copy: the text may
  // still become a view from its first content byte on.
  void to_owned() {
    if (owned_ || !begun_) return;
    owned_ = true;
    buffer_.assign(input_.substr(start_, end_ - start_ + 1));
  }
  char last_char() const { return owned_ ? buffer_.back() : input_[end_]; }

  Token finish(TokenStop stop, uint64_t stop_offset) {
    Token t;
    t.stop = stop;
    if (!begun_) {
      t.start = t.end = stop_offset;
      t.view = input_.substr(std::min<uint64_t>(stop_offset, input_.size()), 0);
      return t;
    }
    t.start = start_;
    t.end = end_;
    if (owned_) {
      t.owned = true;
      t.owned_text = std::move(buffer_);
    } else {
      t.view = input_.substr(start_, end_ - start_ + 1);
    }
    return t;
  }

 private:
  std::string_view input_;
  bool begun_ = false;
  bool owned_ = false;
  uint64_t start_ = 0;
  uint64_t end_ = 0;
  std::string buffer_;
  std::vector<uint64_t> held_;
};

}  // namespace

std::string Token::into_text() && {
  if (!platform::text::is_valid_utf8(text())) return platform::text::lossy_utf8(text());
  return owned ? std::move(owned_text) : std::string(view);
}

std::optional<Token> Parser::token() {
  const std::string_view in = input_;
  const uint64_t n = in.size();
  uint64_t p = position_;
  if (p >= n) return std::nullopt;

  const StopSet base = static_cast<StopSet>((stop_set | kLineEnd) & ~(kQuotedPrintable | kBase64));
  const bool qp_mode = (stop_set & kQuotedPrintable) != 0;
  const bool b64_mode = (stop_set & kBase64) != 0;
  bool quoted = false;
  // After a fold met while blanks are held back, the blanks that follow the
  // fold marker are dropped.
  bool drop_blanks = false;
  TokenBuilder b(in);

  auto done = [&](TokenStop stop, uint64_t stop_offset, uint64_t next) {
    position_ = next;
    Token t = b.finish(stop, stop_offset);
    if (!t.empty()) last_end = t.end;
    return t;
  };
  auto is_fold_at = [&](uint64_t at) { return at + 1 < n && in[at] == '\n' && is_blank_tokenizer(in[at + 1]); };

  while (p < n) {
    const unsigned char c = static_cast<unsigned char>(in[p]);
    const StopSet cls = kClasses[c];
    const StopSet active = quoted ? static_cast<StopSet>(base & kQuotedActive) : base;
    if (drop_blanks && is_blank_tokenizer(static_cast<char>(c)) && (active & kWhitespace)) {
      ++p;
      continue;
    }
    drop_blanks = false;
    if ((cls & active) == 0) {
      b.flush_held();
      b.add_byte(p);
      ++p;
      continue;
    }
    switch (cls) {
      case kLineEnd: {
        if (c == '\r' && (p + 1 >= n || in[p + 1] != '\n')) {
          // A lone CR is not a line end; it is dropped.
          b.to_owned();
          ++p;
          continue;
        }
        const uint64_t lf = c == '\r' ? p + 1 : p;
        const uint64_t next = lf + 1;
        if (qp_mode && !quoted && b.begun() && b.last_char() == '=') {
          b.flush_held();
          if (c == '\n') {
            b.add_byte(lf);
          } else {
            b.add("\n", p, lf);
          }
          p = next;
          continue;
        }
        if (next < n && is_blank_tokenizer(in[next])) {
          p = next + 1;
          if (b.holding()) drop_blanks = true;
          b.to_owned();
          continue;
        }
        if (b64_mode && !quoted && next < n) {
          bool any = false;
          bool only = true;
          for (uint64_t i = next; i < n && in[i] != '\n'; ++i) {
            const unsigned char x = static_cast<unsigned char>(in[i]);
            if (is_base64_char(x)) {
              any = true;
            } else if (x != '\r') {
              only = false;
              break;
            }
          }
          if (any && only) {
            b.to_owned();
            p = next;
            continue;
          }
        }
        return done(TokenStop::LineEnd, lf, next);
      }
      case kWhitespace:
        if (b.begun()) b.hold_blank(p);
        ++p;
        continue;
      case kBackslash: {
        uint64_t q = p + 1;
        for (;;) {
          if (q < n && (in[q] == '\t' || in[q] == '\r')) {
            ++q;
          } else if (is_fold_at(q)) {
            q += 2;
          } else {
            break;
          }
        }
        if (q >= n) {
          // A backslash at the very end stays as written.
          b.flush_held();
          b.add_byte(p);
          p = q;
          continue;
        }
        const unsigned char e = static_cast<unsigned char>(in[q]);
        if (e == '\n') return done(TokenStop::LineEnd, q, q + 1);
        b.flush_held();
        if (e == 'n' || e == 'N') {
          b.add("\n", q, q);
        } else if (e == 'r' || e == 'R') {
          b.add("\r", q, q);
        } else {
          const uint64_t len = std::min<uint64_t>(e < 0x80 ? 1 : utf8_length(e), n - q);
          b.add(in.substr(q, len), q, q + len - 1);
          q += len - 1;
        }
        b.to_owned();
        p = q + 1;
        continue;
      }
      case kQuote:
        quoted = !quoted;
        ++p;
        continue;
      case kControl:
        b.to_owned();
        ++p;
        continue;
      case kCaret: {
        uint64_t q = p + 1;
        if (q + 2 < n && in[q] == '\r' && in[q + 1] == '\n' && is_blank_tokenizer(in[q + 2])) {
          q += 3;
        } else if (is_fold_at(q)) {
          q += 2;
        }
        b.flush_held();
        const char e = q < n ? in[q] : '\0';
        if (e == 'n' || e == '\'' || e == '^') {
          b.add(e == 'n' ? "\n" : e == '\'' ? "\"" : "^", q, q);
          b.to_owned();
          p = q + 1;
        } else {
          b.add_byte(p);
          ++p;
        }
        continue;
      }
      default: {
        const TokenStop stop = cls == kColon       ? TokenStop::Colon
                               : cls == kSemicolon ? TokenStop::Semicolon
                               : cls == kComma     ? TokenStop::Comma
                               : cls == kEquals    ? TokenStop::Equals
                                                   : TokenStop::Dot;
        return done(stop, p, p + 1);
      }
    }
  }
  position_ = n;
  if (!b.begun()) return std::nullopt;
  return done(TokenStop::LineEnd, n, n);
}

}  // namespace v1::quillet
