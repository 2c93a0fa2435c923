// The full key of one stored value: a value class plus the account, collection
// and document it belongs to.
//
// REQUIRES: a `Search` class never holds index 5; serializing one is a
// programming error that stops the process.
#pragma once

#include <cstdint>

#include "v1/store/bytes.h"
#include "v1/store/value_class.h"

namespace v1::store {

struct ValueKey {
  uint32_t account_id = 0;
  uint8_t collection = 0;
  uint32_t document_id = 0;
  ValueClass value_class;

  // Appends the key of `cls` for the given account, collection and document to
  // `out`; with `with_subspace` the subspace letter comes first.
  static void serialize(const ValueClass& cls, Bytes& out, uint32_t account_id, uint8_t collection,
                        uint32_t document_id, bool with_subspace);

  void serialize(Bytes& out, bool with_subspace) const {
    serialize(value_class, out, account_id, collection, document_id, with_subspace);
  }
  // The key bytes without the subspace letter, in a buffer sized exactly.
  Bytes serialize() const;
  uint8_t subspace() const { return value_class.subspace(); }

  friend bool operator==(const ValueKey&, const ValueKey&) = default;
};

// Already serialized key bytes with the subspace they belong to.
struct RawKey {
  Bytes key;
  uint8_t subspace = 0;
  friend bool operator==(const RawKey&, const RawKey&) = default;
};

}  // namespace v1::store
