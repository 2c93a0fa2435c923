#include "migrate/command_error.h"

namespace migrate {

CommandError CommandError::with_context(std::string_view context, std::string message) {
  std::string text(context);
  text += ": ";
  text += message;
  return failed(std::move(text));
}

CommandError CommandError::with_context(std::string_view context, v1::trc::Error error) {
  return with_context(context, error.to_string());
}

CommandError CommandError::with_context(std::string_view context, v016::trc::Error error) {
  return with_context(context, error.to_string());
}

CommandError CommandError::with_context(std::string_view context, model::Error error) {
  return with_context(context, error.to_string());
}

std::string CommandError::to_string() const {
  switch (kind_) {
    case Kind::State:
      return std::get<state::StateError>(payload_).to_string();
    case Kind::Run:
      return run_error().to_string();
    case Kind::Io:
      return std::get<std::error_code>(payload_).message();
    case Kind::Usage:
    case Kind::Failed:
    case Kind::Mapping:
      break;
  }
  return std::get<std::string>(payload_);
}

std::uint8_t exit_status_of(const CommandError& error) {
  switch (error.kind()) {
    case CommandError::Kind::Usage:
      return 2;
    // A state directory without a state database is a --state that names no
    // migration: refused like a state directory without answers (Usage).
    case CommandError::Kind::State:
      return std::get<state::StateError>(error.payload()).kind() == state::StateError::Kind::NotFound ? 2 : 1;
    case CommandError::Kind::Run:
      return error.run_error().is_interrupted() ? 130 : 1;
    default:
      return 1;
  }
}

}  // namespace migrate
