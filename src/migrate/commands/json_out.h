// Writing a JSON value for an operator: compact (no white space), keys in
// ascending byte order, strings escaped as JSON requires. Text that is not
// valid UTF-8 (it can come from the state database) is written with each
// invalid sequence replaced by U+FFFD rather than failing.
#pragma once

#include <string>

#include "platform/json/json_fwd.h"

namespace migrate::commands {

std::string compact_json(const platform::json::Json& value);

}  // namespace migrate::commands
