// The key of one change-log entry in subspace 'l'.
//
//   plain     := account:4 collection:1 change_id:8                      13 bytes
//   container := account:4 (collection | 0x80):1 container:4 change_id:8 17 bytes
//
// Collections are below 128, so the high bit of the fifth byte tells the two
// forms apart.
#pragma once

#include <cstdint>
#include <optional>

#include "v1/store/bytes.h"

namespace v1::store {

struct LogKey {
  uint64_t change_id = 0;
  uint32_t account_id = 0;
  uint8_t collection = 0;
  std::optional<uint32_t> container_id;

  // Appends the key; with `with_subspace` the letter 'l' comes first.
  void serialize(Bytes& out, bool with_subspace) const;
  Bytes serialize() const;
};

}  // namespace v1::store
