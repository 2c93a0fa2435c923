#include "v016/store/registry_index.h"

#include "platform/codec/fixed.h"

namespace v016::store::registry {

store::Bytes IndexValue::encode() const {
  store::Bytes out;
  switch (kind) {
    case Kind::Text:
    case Kind::Bytes:
      out = bytes;
      break;
    case Kind::U64:
    case Kind::Id:
      platform::codec::put_u64_be(out, number);
      break;
    case Kind::U16:
      platform::codec::put_u16_be(out, static_cast<uint16_t>(number));
      break;
    case Kind::None:
      break;
  }
  return out;
}

store::Bytes encode_unique_value(const IndexValue& first, const IndexValue& second) {
  store::Bytes out = first.encode();
  store::Bytes tail = second.encode();
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace v016::store::registry
