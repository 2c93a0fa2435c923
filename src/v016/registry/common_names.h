// The registry pieces version 0.16 shares with version 1 (generic/registry),
// under this version's names: the value types registry fields hold and their
// text forms (v016::registry::types: ids, date-times, durations, IP
// addresses and networks, numbered list elements) and the JSON readers'
// error (v016::registry::ReadError).
#pragma once

#include "generic/registry/read_error.h"
#include "generic/registry/types/values.h"

namespace v016::registry {

namespace types = generic::registry::types;
using generic::registry::ReadError;

}  // namespace v016::registry
