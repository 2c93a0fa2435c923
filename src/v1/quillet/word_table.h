// A constant-time, allocation-free lookup of a name among a fixed list of
// words, ASCII case ignored, whole word only: the name is folded to lower
// case on the stack and looked up in a hash map built once per list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/ascii.h"

namespace v1::quillet {

class WordTable {
 public:
  // Empty words are never found.
  explicit WordTable(std::span<const std::string_view> words) {
    folded_.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].empty()) continue;
      folded_.push_back(platform::text::ascii_lowercase(words[i]));
      max_length_ = std::max(max_length_, words[i].size());
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].empty()) continue;
      index_.emplace(folded_[k++], static_cast<uint8_t>(i));
    }
  }

  std::optional<uint8_t> find(std::string_view word) const {
    if (word.empty() || word.size() > max_length_ || word.size() > kMaxLength) return std::nullopt;
    std::array<char, kMaxLength> buffer;
    for (std::size_t i = 0; i < word.size(); ++i) buffer[i] = platform::text::ascii_lower(word[i]);
    const auto it = index_.find(std::string_view(buffer.data(), word.size()));
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }

 private:
  static constexpr std::size_t kMaxLength = 64;
  std::vector<std::string> folded_;
  std::unordered_map<std::string_view, uint8_t> index_;
  std::size_t max_length_ = 0;
};

}  // namespace v1::quillet
