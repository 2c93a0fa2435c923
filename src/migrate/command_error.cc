#include "migrate/command_error.h"

#include <vector>

namespace migrate {

CommandError CommandError::with_context(std::string_view context, std::string message) {
  std::string text(context);
  text += ": ";
  text += message;
  return failed(std::move(text));
}

// The source-file locations an error names (causedBy) are for developers:
// an operator's message leaves them out.
CommandError CommandError::with_context(std::string_view context, v1::trc::Error error) {
  std::erase_if(error.event().keys, [](const auto& pair) { return pair.first == v1::trc::Key::CausedBy; });
  return with_context(context, error.to_string());
}

CommandError CommandError::with_context(std::string_view context, v016::trc::Error error) {
  std::erase_if(error.event().keys, [](const auto& pair) { return pair.first == v016::trc::Key::CausedBy; });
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
