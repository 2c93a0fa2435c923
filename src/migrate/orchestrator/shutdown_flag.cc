#include "migrate/orchestrator/shutdown_flag.h"

namespace migrate::orchestrator {

ShutdownFlag::ShutdownFlag() : shared_(std::make_shared<Shared>()) {}

void ShutdownFlag::request() { shared_->requested.set(); }

bool ShutdownFlag::is_requested() const { return shared_->requested.is_set(); }

void ShutdownFlag::wait(std::stop_token st) const { shared_->requested.wait(std::move(st)); }

PromptGuard ShutdownFlag::prompt_guard() const {
  shared_->prompt_open.store(true);
  return PromptGuard(shared_);
}

bool ShutdownFlag::prompt_open() const { return shared_->prompt_open.load(); }

const rt::ShutdownFlag& ShutdownFlag::flag() const { return shared_->requested; }

PromptGuard::PromptGuard(std::shared_ptr<ShutdownFlag::Shared> shared) : shared_(std::move(shared)) {}

PromptGuard::~PromptGuard() {
  if (shared_) shared_->prompt_open.store(false);
}

}  // namespace migrate::orchestrator
