// Byte strings of the version 1 store: owned keys and values, views of them,
// and the key order every back end keeps (generic/store/bytes.h, shared with
// the version 0.16 store).
#pragma once

#include "generic/store/bytes.h"

namespace v1::store {

using generic::store::Bytes;
using generic::store::ByteView;
using generic::store::key_less;
using generic::store::KeyLess;

}  // namespace v1::store
