// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF), for the store's text readers: the shared check on a byte view.
#pragma once

#include "platform/text/utf8.h"
#include "v1/store/bytes.h"

namespace v1::store {

inline bool valid_utf8(ByteView bytes) { return platform::text::is_valid_utf8(bytes); }

}  // namespace v1::store
