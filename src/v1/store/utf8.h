// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF), for the store's text readers.
#pragma once

#include "v1/store/bytes.h"

namespace v1::store {

bool valid_utf8(ByteView bytes);

}  // namespace v1::store
