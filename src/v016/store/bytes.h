// Byte strings of the version 0.16 store: owned keys and values, views of
// them, and the key order every back end keeps (unsigned bytes, a prefix
// before every longer key that extends it). Shared with the version 1 store.
#pragma once

#include <cstdint>
#include <expected>

#include "generic/store/bytes.h"
#include "v016/trc/error.h"

namespace v016::store {

using generic::store::Bytes;
using generic::store::ByteView;
using generic::store::key_less;
using generic::store::KeyLess;

// Every failure of the store is a telemetry error of the version 0.16 server.
using Error = v016::trc::Error;
template <class T>
using Result = std::expected<T, Error>;

}  // namespace v016::store
