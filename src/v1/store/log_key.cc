#include "v1/store/log_key.h"

#include "platform/codec/fixed.h"

namespace v1::store {
using platform::codec::put_u16_be;
using platform::codec::put_u32_be;
using platform::codec::put_u64_be;

void LogKey::serialize(Bytes& out, bool with_subspace) const {
  if (with_subspace) out.push_back('l');
  put_u32_be(out, account_id);
  if (container_id) {
    out.push_back(collection | 0x80);
    put_u32_be(out, *container_id);
  } else {
    out.push_back(collection);
  }
  put_u64_be(out, change_id);
}

Bytes LogKey::serialize() const {
  Bytes out;
  out.reserve(17);
  serialize(out, false);
  return out;
}

}  // namespace v1::store
