#include "v1/sieve/constant_strings.h"

namespace v1::sieve {

std::uint32_t ConstantStrings::intern(std::string_view text) {
  auto [it, is_new] = index_.try_emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
  if (is_new) texts_.emplace_back(text);
  return it->second;
}

}  // namespace v1::sieve
