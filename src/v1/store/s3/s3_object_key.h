// The name of a blob's object in an S3 bucket:
//
//   object_key := key_prefix? base32(hash)
//
// base32 is the byte form with the alphabet "abcdefghijklmnopqrstuvwxyz792013"
// (52 characters for a 32-byte hash); no separator follows the prefix, and
// an empty prefix is the same as none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "v1/store/bytes.h"

namespace v1::store::s3 {

std::string s3_object_key(std::optional<std::string_view> key_prefix, ByteView hash);

}  // namespace v1::store::s3
