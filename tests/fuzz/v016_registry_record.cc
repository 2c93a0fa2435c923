// Registry records of version 0.16: a record's key and value as the store
// holds them, decoded by the decoder of the kind the key names and turned
// into the JSON form the migration carries.
//
//   input := key_size:u8 key value
#include <cstddef>
#include <cstdint>
#include <utility>

#include "v016/store/registry/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t key_size = data[0];
  if (key_size > size - 1) return 0;
  const v016::store::ByteView key(data + 1, key_size);
  const v016::store::ByteView value(data + 1 + key_size, size - 1 - key_size);
  auto decoded = v016::store::registry::decode_object(key, value);
  if (decoded) (void)std::move(decoded->object).to_value().to_json();
  return 0;
}
