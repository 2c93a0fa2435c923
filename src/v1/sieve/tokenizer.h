// The lexer: turns the bytes of one script into located tokens on demand.
// Lines count from 1; columns are byte columns counting from 1 after each
// newline. Words and tags are lowered to ASCII lower case; a string with a
// `${` or `%{` is handed over raw (VariableString) for the string parser;
// every other string is finished here (text, or a written number).
//
// Usage:
//   Tokenizer t(compiler, script);
//   while (true) {
//     TW_TRY(auto next, t.next_token());
//     if (!next) break;                 // end of the input
//     ...                               // t.unget(*next) gives it back
//   }
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "v1/sieve/compile_error.h"
#include "v1/sieve/token.h"

namespace v1::sieve {

struct Compiler;

class Tokenizer {
 public:
  // REQUIRES: `compiler` and `script` outlive the tokenizer.
  Tokenizer(const Compiler& compiler, std::string_view script);

  // The next token, nothing at the end of the input, or the error.
  std::expected<std::optional<LocatedToken>, CompileError> next_token();
  // Gives a token back; tokens come back last in, first out.
  void unget(LocatedToken token) { pushed_back_.push_back(std::move(token)); }

  std::uint64_t line() const { return line_; }
  // Column of the last byte read.
  std::uint64_t column() const { return static_cast<std::uint64_t>(counter_ - line_start_); }

 private:
  enum class ScanState : std::uint8_t { Normal, BlockComment, LineComment, QuotedString, MultiLine };

  using Result = std::expected<std::optional<LocatedToken>, CompileError>;

  bool at_end() const { return index_ >= script_.size(); }
  std::uint8_t read_byte();
  void new_line() {
    ++line_;
    line_start_ = counter_;
  }
  void start_word_if_empty();
  LocatedToken flush_word();
  Result finish_string();
  CompileError error_here(ErrorType type) const { return CompileError::at(line_, column(), std::move(type)); }

  const Compiler& compiler_;
  std::string_view script_;
  std::size_t index_ = 0;
  std::int64_t counter_ = -1;
  std::uint64_t line_ = 1;
  std::int64_t line_start_ = -1;
  std::string buffer_;
  std::vector<LocatedToken> pushed_back_;
  std::uint64_t string_line_ = 0, string_column_ = 0;
  std::uint64_t word_line_ = 0, word_column_ = 0;
  bool tag_ = false;
  ScanState state_ = ScanState::Normal;
  std::uint8_t previous_ = 0;
};

}  // namespace v1::sieve
