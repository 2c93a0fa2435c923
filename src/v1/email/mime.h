#pragma once
// The MIME parser both versions share; version 1 code names it v1::email::mime.

#include "generic/email/mime/decode.h"
#include "generic/email/mime/header_values.h"
#include "generic/email/mime/message.h"
#include "generic/email/mime/parser.h"
#include "generic/email/mime/preview.h"

namespace v1::email {
namespace mime = generic::email::mime;
}  // namespace v1::email
