#include "v1/types/id.h"

#include <array>

#include "generic/codec/base32_custom.h"

namespace v1::types {

namespace base32 = generic::codec::base32_custom;

std::string Id::to_base32(uint64_t id) {
  std::array<char, 13> buffer;
  return std::string(base32::write_number(id, buffer));
}

std::optional<Id> Id::from_base32(std::string_view text) {
  if (text.empty() || text.size() > 13) return std::nullopt;
  uint64_t value = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto digit = base32::digit_value(text[i]);
    if (!digit) return std::nullopt;
    if (i == 0 && text.size() == 13 && *digit > 15) return std::nullopt;
    value = (value << 5) | *digit;
  }
  return Id(value);
}

}  // namespace v1::types
