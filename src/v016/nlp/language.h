// The version 0.16 search language: the same values and the same tag
// conversion as version 1, so one type serves both.
#pragma once

#include "v1/nlp/language.h"

namespace v016::nlp {

using v1::nlp::Language;

}  // namespace v016::nlp
