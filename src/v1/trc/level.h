// Level: the level of a version 1 event, in rising severity. Both versions
// share the six levels, their numbers and names (generic/trc/level.h).
#pragma once

#include "generic/trc/level.h"

namespace v1::trc {

using generic::trc::Level;
using generic::trc::level_name;
using generic::trc::parse_level;

}  // namespace v1::trc
