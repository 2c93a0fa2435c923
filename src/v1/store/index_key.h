// IndexKey: the key of one index entry in subspace 'i', tying an indexed
// value of a document to the document. No subspace letter: each back end
// keeps subspace 'i' apart (its own map or table) or puts the letter first
// itself.
//
//   index_key := account:u32be collection:u8 field:u8 indexed:bytes document:u32be
#pragma once

#include <cstdint>

#include "v1/store/bytes.h"

namespace v1::store {

struct IndexKey {
  uint32_t account_id = 0;
  uint8_t collection = 0;
  uint8_t field = 0;
  ByteView indexed;
  uint32_t document_id = 0;

  // Appends the key to `out` (which is not cleared first).
  void serialize(Bytes& out) const;
};

}  // namespace v1::store
