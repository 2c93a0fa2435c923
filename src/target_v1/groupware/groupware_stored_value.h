// The stored-value wrapping of the groupware data values (event data,
// stored cards, notification data):
//
//   stored := zstd-frame(dictionary slot) 0xA8     archive >= 64 bytes and the
//                                                  frame shorter than it
//           | archive check:u32be 0xA0              otherwise
//   check  := low 32 bits of XXH3-64(archive), seed 0
#pragma once

#include <cstdint>

#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace target_v1::groupware {

inline constexpr std::size_t kCompressFrom = 64;

// Fails with "store.unexpected-error" when compression fails.
v1::store::Result<v1::store::Bytes> wrap_stored_data(v1::store::Bytes archive, uint8_t dictionary_slot);

}  // namespace target_v1::groupware
