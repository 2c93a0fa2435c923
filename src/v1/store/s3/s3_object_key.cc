#include "v1/store/s3/s3_object_key.h"

#include "generic/codec/base32_custom.h"

namespace v1::store::s3 {

std::string s3_object_key(std::optional<std::string_view> key_prefix, ByteView hash) {
  generic::codec::base32_custom::Base32Writer name(std::string(key_prefix.value_or(std::string_view{})));
  name.write(hash);
  return std::move(name).finish();
}

}  // namespace v1::store::s3
