#include "migrate/mapping_engine.h"

namespace migrate {

std::expected<std::shared_ptr<mapping::Engine>, CommandError> build_mapping_engine(const prepare::Answers&) {
  return std::unexpected(
      CommandError::mapping("the settings mapping engine (migrate::build_mapping_engine) is not yet available"));
}

}  // namespace migrate
