// Stand-ins until the answers file reader exists: each fails, so no command
// goes on without the operator's answers.
#include "migrate/prepare/answers.h"

namespace migrate::prepare {

std::expected<Answers, CommandError> require_answers(const std::filesystem::path&) {
  return std::unexpected(
      CommandError::failed("the answers file reader (migrate::prepare::require_answers) is not yet available"));
}

std::expected<void, CommandError> check_answers_edition(const Answers&) {
  return std::unexpected(
      CommandError::failed("the answers edition check (migrate::prepare::check_answers_edition) is not yet available"));
}

}  // namespace migrate::prepare
