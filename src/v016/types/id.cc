#include "v016/types/id.h"

#include <array>

#include "generic/codec/base32_custom.h"

namespace v016::types {

namespace base32 = generic::codec::base32_custom;

std::string Id::to_base32(uint64_t id) {
  std::array<char, 13> buffer;
  std::string out;
  out.reserve(7);
  out.append(base32::write_number(id, buffer));
  return out;
}

std::optional<Id> Id::from_base32(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    auto digit = base32::digit_value(c);
    if (!digit) return std::nullopt;
    value = (value << 5) | *digit;
  }
  return Id(value);
}

}  // namespace v016::types
