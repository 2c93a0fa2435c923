// The adapter's own errors: refusals are fatal, a missing account is an
// account error, and every operation that needs the server stage says so
// when it was not started.
#pragma once

#include <string_view>

#include "model/error.h"

namespace target_v1 {

// Class 3 with `message` unchanged.
model::Error fatal_error(std::string_view message);
// Class 2 with `message` unchanged.
model::Error account_error(std::string_view message);
// Fatal: "the v1 server stage has not been started".
model::Error stage_not_started();

}  // namespace target_v1
