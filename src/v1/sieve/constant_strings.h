// The constant-string table of one compilation: every distinct constant text
// of the script once, addressed by its 32-bit position (the order in which
// texts were first interned).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace v1::sieve {

class ConstantStrings {
 public:
  // The position of `text`, appending it when it is new.
  std::uint32_t intern(std::string_view text);
  const std::vector<std::string>& texts() const { return texts_; }
  // The text at `index`, or the empty text outside the table.
  std::string_view at(std::uint32_t index) const {
    return index < texts_.size() ? std::string_view(texts_[index]) : std::string_view();
  }

 private:
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::uint32_t> index_;
};

}  // namespace v1::sieve
