#include "v016/store/key_reader.h"

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"

namespace v016::store {
namespace {

using v016::trc::Key;
using v016::trc::Value;

template <class T>
Result<T> read_be(ByteView key, std::size_t offset, std::string_view location) {
  if (offset > key.size() || key.size() - offset < sizeof(T)) {
    return std::unexpected(Error(v016::trc::StoreEvent::DataCorruption)
                               .caused_by(location)
                               .ctx(Key::Value, Value::from_bytes(key)));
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

namespace registry {

Result<ObjectKey> decode_object_key(ByteView key) {
  auto kind = deserialize_be_u16(key, 0);
  if (!kind) return std::unexpected(std::move(kind.error()));
  auto id = deserialize_be_u64(key, 2);
  if (!id) return std::unexpected(std::move(id.error()));
  if (*kind > 116) {
    return std::unexpected(Error(v016::trc::RegistryEvent::DeserializationError)
                               .caused_by(TW_TRC_LOCATION)
                               .ctx(Key::Value, Value::from_bytes(key)));
  }
  return ObjectKey{*kind, *id};
}

}  // namespace registry
}  // namespace v016::store
