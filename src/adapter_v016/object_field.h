// Where a version 0.16 store keeps the objects both version 0.16 adapters
// read and write.
#pragma once

#include <cstdint>

namespace adapter_v016 {

// The property field under which the store keeps each object's stored value.
inline constexpr uint8_t kObjectField = 50;

}  // namespace adapter_v016
