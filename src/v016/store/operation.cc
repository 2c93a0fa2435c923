#include "v016/store/operation.h"

#include "platform/codec/fixed.h"

namespace v016::store {

Bytes index_key(uint32_t account_id, uint8_t collection, uint8_t field, ByteView key, uint32_t document_id) {
  Bytes out;
  out.reserve(key.size() + 10);
  platform::codec::put_u32_be(out, account_id);
  out.push_back(collection);
  out.push_back(field);
  out.insert(out.end(), key.begin(), key.end());
  platform::codec::put_u32_be(out, document_id);
  return out;
}

}  // namespace v016::store
