#include "v1/store/index_key.h"

#include "platform/codec/fixed.h"

namespace v1::store {

void IndexKey::serialize(Bytes& out) const {
  out.reserve(out.size() + 10 + indexed.size());
  platform::codec::put_u32_be(out, account_id);
  out.push_back(collection);
  out.push_back(field);
  out.insert(out.end(), indexed.begin(), indexed.end());
  platform::codec::put_u32_be(out, document_id);
}

}  // namespace v1::store
