// Well-formedness of UTF-8 text (no overlong forms, no surrogates, nothing
// above U+10FFFF), as the stored-form readers and the secret file reader
// require of every text: the shared check under the registry's name.
#pragma once

#include "platform/text/utf8.h"

namespace v1::registry::types {

using platform::text::is_valid_utf8;

}  // namespace v1::registry::types
