// A partial date-time written field by field in tests.
#pragma once

#include <cstdint>
#include <optional>

#include "v016/quillet/entry.h"

namespace v016::quillet::test_support {

inline PartialDateTime pdt(std::optional<uint16_t> y, std::optional<uint8_t> mo, std::optional<uint8_t> d,
                           std::optional<uint8_t> h = {}, std::optional<uint8_t> mi = {},
                           std::optional<uint8_t> s = {}, std::optional<uint8_t> th = {},
                           std::optional<uint8_t> tm = {}, bool minus = false) {
  return PartialDateTime{y, mo, d, h, mi, s, th, tm, minus};
}

}  // namespace v016::quillet::test_support
