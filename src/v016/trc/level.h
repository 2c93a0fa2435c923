// Level: the level of a version 0.16 event, in rising severity. The six
// levels, their numbers and names are those of version 1 (v1/trc/level.h).
#pragma once

#include "v1/trc/level.h"

namespace v016::trc {

using v1::trc::Level;
using v1::trc::level_name;

}  // namespace v016::trc
