// Stand-ins for the delivery and editing action parsers still to come: a
// script using one of these commands does not compile yet, and says so.
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {

namespace {
std::expected<void, CompileError> action_not_yet_available(const LocatedToken& token) {
  return std::unexpected(CompileError::at(
      token.line_num, token.line_pos,
      ErrorType::with_text(ErrorKind::InvalidExpression, "(this command is not yet available)")));
}
}  // namespace

std::expected<void, CompileError> CompilerState::parse_keep() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_discard() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_fileinto() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_redirect() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_vacation() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_notify() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_flag_action(Word) {
  return action_not_yet_available(command_token);
}
std::expected<void, CompileError> CompilerState::parse_reject(bool) { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_error() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_addheader() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_deleteheader() {
  return action_not_yet_available(command_token);
}
std::expected<void, CompileError> CompilerState::parse_replace() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_enclose() { return action_not_yet_available(command_token); }
std::expected<void, CompileError> CompilerState::parse_extracttext() {
  return action_not_yet_available(command_token);
}
std::expected<void, CompileError> CompilerState::parse_convert() { return action_not_yet_available(command_token); }

}  // namespace v1::sieve
