// Tokenizer: turns one expression text into tokens, resolving names at once:
// variables and named constants (checked against the setting's allowed
// names), functions with their argument counts, and the special forms
// matches('pattern', value), metric('name') and system('name'). Numbers,
// durations (30s is 30000 milliseconds), booleans and quoted texts become
// constants. A "}" ends the text; whatever follows it is ignored.
//
// Use: call next() until it gives the end (nullopt) or an error text; after
// an error the tokenizer is not used again.
// REQUIRES: `text` and `allowed` outlive the tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "v1/common/expr/allowed_names.h"
#include "v1/common/expr/token.h"

namespace v1::common::expr::tokenizer {

class Tokenizer {
 public:
  Tokenizer(std::string_view text, const AllowedNames& allowed) : text_(text), allowed_(allowed) {}

  // The next token, nullopt at the end of the expression, or an error text.
  std::expected<std::optional<Token>, std::string> next();

 private:
  bool word_pending() const { return word_start_ != word_end_; }
  std::string_view word() const { return text_.substr(word_start_, word_end_ - word_start_); }
  void clear_word();
  std::expected<Token, std::string> classify_word();
  std::expected<Token, std::string> special_form(std::string_view name);
  // Reads one punctuation byte; nullopt for white space and "}".
  std::expected<std::optional<Token>, std::string> punctuation(char c);
  std::expected<std::string, std::string> string_literal(char quote);
  void skip_whitespace();
  std::expected<char, std::string> expect(std::string_view chars);

  std::string_view text_;
  const AllowedNames& allowed_;
  std::size_t pos_ = 0;
  std::size_t word_start_ = 0;
  std::size_t word_end_ = 0;
  bool has_letter_ = false;
  bool has_digit_ = false;
  bool has_dot_ = false;
  bool unary_ = true;
  std::uint32_t depth_ = 0;
  bool finished_ = false;
  std::optional<Token> pending_;
};

}  // namespace v1::common::expr::tokenizer
