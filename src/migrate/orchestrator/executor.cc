#include "migrate/orchestrator/executor.h"

namespace migrate::orchestrator::executor {

std::optional<TaskResult> worker_result(std::optional<std::expected<TaskResult, rt::JoinError>> joined) {
  if (!joined) return std::nullopt;
  if (!*joined) {
    if (joined->error().is_cancelled()) return std::nullopt;
    return TaskResult(std::unexpected(RunError::worker(joined->error().text())));
  }
  return std::move(**joined);
}

bool Outcome::apply(std::expected<TaskResult, rt::JoinError> joined) {
  auto result = worker_result(std::move(joined));
  if (!result || result->has_value()) return false;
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
