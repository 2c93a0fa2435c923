#include "support/services.h"

#include <cstdlib>
#include <strings.h>

namespace tw::testing {

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && strcasecmp(ci, "true") == 0;
}

std::optional<std::string> service_env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::string missing_service_message(const char* name) {
  return std::string(name) +
         " is not set: start the test services with `eval \"$(tests/services.sh start)\"` "
         "(tests/run.sh does this for the whole suite)";
}

}  // namespace tw::testing
