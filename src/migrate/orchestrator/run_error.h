// The error of one orchestrator run. Variants and their display texts:
//
//   Store        "{class}: {message}"   a classified store error
//   State        the state error's own text
//   Preflight    "preflight check failed: {}"
//   Worker       "worker task failed: {}"
//   Interrupted  "interrupted by shutdown request"
#pragma once

#include <string>
#include <variant>

#include "model/error.h"
#include "state/state_error.h"

namespace migrate::orchestrator {

class RunError {
 public:
  enum class Kind { Store = 0, State = 1, Preflight = 2, Worker = 3, Interrupted = 4 };

  static RunError store(model::Error e) { return RunError(Kind::Store, std::move(e)); }
  static RunError state(state::StateError e) { return RunError(Kind::State, std::move(e)); }
  static RunError preflight(std::string message) { return RunError(Kind::Preflight, std::move(message)); }
  static RunError worker(std::string message) { return RunError(Kind::Worker, std::move(message)); }
  static RunError interrupted() { return RunError(Kind::Interrupted, std::monostate{}); }

  Kind kind() const { return kind_; }
  bool is_interrupted() const { return kind_ == Kind::Interrupted; }
  // The carried store error. REQUIRES: kind() == Kind::Store.
  const model::Error& store_error() const { return std::get<model::Error>(payload_); }
  // The carried state error. REQUIRES: kind() == Kind::State.
  const state::StateError& state_error() const { return std::get<state::StateError>(payload_); }

  std::string to_string() const;

 private:
  using Payload = std::variant<std::monostate, model::Error, state::StateError, std::string>;
  RunError(Kind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}
  Kind kind_;
  Payload payload_;
};

}  // namespace migrate::orchestrator
