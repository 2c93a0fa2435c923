#include "migrate/orchestrator/run_error.h"

namespace migrate::orchestrator {

std::string RunError::to_string() const {
  switch (kind_) {
    case Kind::Store:
      return store_error().to_string();
    case Kind::State:
      return state_error().to_string();
    case Kind::Preflight:
      return "preflight check failed: " + std::get<std::string>(payload_);
    case Kind::Worker:
      return "worker task failed: " + std::get<std::string>(payload_);
    case Kind::Interrupted:
      break;
  }
  return "interrupted by shutdown request";
}

}  // namespace migrate::orchestrator
