#include "migrate/commands/json_out.h"
#include "platform/json/json.h"

namespace migrate::commands {

std::string compact_json(const platform::json::Json& value) {
  return value.dump(-1, ' ', false, platform::json::Json::error_handler_t::replace);
}

}  // namespace migrate::commands
