// The version 0.16 glob patterns behave exactly as the version 1 ones; one
// implementation serves both.
#pragma once

#include "v1/utils/glob/glob_pattern.h"

namespace v016::utils::glob {

using v1::utils::glob::GlobPattern;
using v1::utils::glob::GlobToken;

}  // namespace v016::utils::glob
