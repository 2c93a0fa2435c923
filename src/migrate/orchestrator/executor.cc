#include "migrate/orchestrator/executor.h"

namespace migrate::orchestrator::executor {

bool Outcome::apply(std::expected<TaskResult, rt::JoinError> result) {
  if (!result) {
    if (result.error().is_cancelled()) return false;
    if (error_) return false;
    error_.emplace(RunError::worker(result.error().text()));
    return true;
  }
  if (result->has_value()) return false;
  if (result->error().is_interrupted()) {
    stop_ = true;
    return false;
  }
  if (error_) return false;
  error_.emplace(std::move(result->error()));
  return true;
}

TaskResult Outcome::finish() {
  if (error_) return std::unexpected(std::move(*error_));
  if (stop_) return std::unexpected(RunError::interrupted());
  return {};
}

}  // namespace migrate::orchestrator::executor
