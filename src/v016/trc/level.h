// Level: the level of a version 0.16 event, in rising severity. Both versions
// share the six levels, their numbers and names (generic/trc/level.h).
#pragma once

#include "generic/trc/level.h"

namespace v016::trc {

using generic::trc::Level;
using generic::trc::level_name;
using generic::trc::parse_level;

}  // namespace v016::trc
