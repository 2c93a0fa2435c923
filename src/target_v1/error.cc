#include "target_v1/error.h"

namespace target_v1 {

model::Error fatal_error(std::string_view message) { return model::Error::fatal(message); }

model::Error account_error(std::string_view message) { return model::Error::account(message); }

model::Error stage_not_started() { return fatal_error("the v1 server stage has not been started"); }

}  // namespace target_v1
