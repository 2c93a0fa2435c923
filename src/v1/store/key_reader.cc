#include "v1/store/key_reader.h"

#include "platform/codec/fixed.h"

namespace v1::store {
namespace {

template <class T>
Result<T> read_be(ByteView key, std::size_t offset, std::string_view location) {
  if (offset > key.size() || key.size() - offset < sizeof(T)) {
    return std::unexpected(with_value(Error(trc::StoreEvent::DataCorruption).caused_by(location), key));
  }
  return platform::codec::decode_fixed_be<T>(key.data() + offset);
}

}  // namespace

Result<uint16_t> deserialize_be_u16(ByteView key, std::size_t offset) {
  return read_be<uint16_t>(key, offset, TW_TRC_LOCATION);
}
Result<uint32_t> deserialize_be_u32(ByteView key, std::size_t offset) {
  return read_be<uint32_t>(key, offset, TW_TRC_LOCATION);
}
Result<uint64_t> deserialize_be_u64(ByteView key, std::size_t offset) {
  return read_be<uint64_t>(key, offset, TW_TRC_LOCATION);
}

Bytes u32_key(uint32_t n) {
  Bytes out;
  platform::codec::put_u32_be(out, n);
  return out;
}

namespace registry {

Result<ObjectKey> decode_object_key(ByteView key) {
  auto type = deserialize_be_u16(key, 0);
  if (!type) return std::unexpected(std::move(type.error()));
  auto id = deserialize_be_u64(key, 2);
  if (!id) return std::unexpected(std::move(id.error()));
  if (*type >= kObjectTypeCount) {
    return std::unexpected(
        with_value(Error(trc::RegistryEvent::DeserializationError).caused_by(TW_TRC_LOCATION), key));
  }
  return ObjectKey{*type, *id};
}

}  // namespace registry
}  // namespace v1::store
