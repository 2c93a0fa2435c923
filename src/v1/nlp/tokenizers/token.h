// One word produced by a tokenizer, with the byte offsets at which it stands
// in the input. The word is a view of the input when it needed no change, and
// an owned copy otherwise (for example lower-cased, possibly of another
// length than the input span).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace v1::nlp::tokenizers {

struct Token {
  std::variant<std::string_view, std::string> word;
  std::size_t start = 0;  // offset of the word's first byte in the input
  std::size_t end = 0;    // offset just past its last byte (exclusive)

  std::string_view text() const {
    if (const auto* view = std::get_if<std::string_view>(&word)) return *view;
    return std::get<std::string>(word);
  }
  bool is_owned() const { return std::holds_alternative<std::string>(word); }
};

}  // namespace v1::nlp::tokenizers
