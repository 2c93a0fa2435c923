// Splits a text into its words for full-text search. A word is a maximal run
// of word characters (Unicode Alphabetic, or general category Nd, Nl or No);
// every other character separates words and is never part of one. A word
// holding an uppercase character (Unicode Uppercase) is lower-cased as one
// string by the default full mapping (Final_Sigma included); any other word
// is returned as a view of the input. There is no stop-word list and no
// stemming.
//
// Words longer than the limit (in input bytes) are dropped whole, never cut.
// Nothing is allocated except for a word that needs lower-casing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "v1/nlp/tokenizers/token.h"

namespace v1::nlp::tokenizers::word {

class WordTokenizer {
 public:
  // REQUIRES: `text` is UTF-8 and outlives the tokenizer and its view tokens.
  // (An invalid byte counts as a one-byte separator.)
  WordTokenizer(std::string_view text, std::size_t max_token_length)
      : text_(text), max_token_length_(max_token_length) {}

  // The next word within the limit, or nothing once the text holds no more.
  std::optional<Token> next();

  std::size_t position() const { return position_; }

 private:
  std::string_view text_;
  std::size_t max_token_length_;
  std::size_t position_ = 0;
};

}  // namespace v1::nlp::tokenizers::word
