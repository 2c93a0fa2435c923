#include "model/target.h"

namespace model {

Result<std::vector<SharedDeletion>> Target::shared_deletions(uint32_t /*account_id*/) {
  return std::vector<SharedDeletion>{};
}

}  // namespace model
