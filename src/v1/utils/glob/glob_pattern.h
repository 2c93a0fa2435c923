// Keys and paths of the settings given as glob patterns: "*" and "?" are
// wildcards and a backslash escapes the next character. A text is turned
// once, when the settings are read, into either a plain literal (for exact
// comparison or a hash lookup) or a list of tokens. Matching belongs to the
// callers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace v1::utils::glob {

struct GlobToken {
  enum class Kind : uint8_t {
    StarRun = 0,  // one or more consecutive unescaped "*"
    AnyOne = 1,   // an unescaped "?"
    Literal = 2,  // one Unicode scalar value
  };
  Kind kind = Kind::Literal;
  uint64_t stars = 0;  // StarRun: the run length, at least 1
  char32_t ch = 0;     // Literal: the character, lower-cased with ignore_case

  static GlobToken star_run(uint64_t n) { return {Kind::StarRun, n, 0}; }
  static GlobToken any_one() { return {Kind::AnyOne, 0, 0}; }
  static GlobToken literal(char32_t c) { return {Kind::Literal, 0, c}; }
  friend bool operator==(const GlobToken&, const GlobToken&) = default;
};

class GlobPattern {
 public:
  // The Pattern form of `text`, always, even without wildcards. With
  // `ignore_case` literal characters are lower-cased (full Unicode mapping,
  // which may give up to three tokens for one character).
  // REQUIRES: `text` is UTF-8 (an invalid byte reads as U+FFFD).
  GlobPattern(std::string_view text, bool ignore_case);

  // The Literal form when `text` has no unescaped "*" or "?" (every backslash
  // removed), else the case-sensitive Pattern form.
  static GlobPattern compile(std::string_view text);

  bool is_literal() const { return literal_form_; }
  // Literal form only.
  const std::string& literal() const { return literal_; }
  // Pattern form only.
  const std::vector<GlobToken>& tokens() const { return tokens_; }
  bool ignore_case() const { return ignore_case_; }

  friend bool operator==(const GlobPattern&, const GlobPattern&) = default;

 private:
  GlobPattern() = default;

  bool literal_form_ = false;
  std::string literal_;
  std::vector<GlobToken> tokens_;
  bool ignore_case_ = false;
};

}  // namespace v1::utils::glob
