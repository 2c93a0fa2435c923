// Stand-in for the test grammar still to come: a script with a test does not
// compile yet, and says so at the place the test starts.
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {

std::expected<void, CompileError> CompilerState::parse_test() {
  return std::unexpected(CompileError::at(
      tokenizer.line(), tokenizer.column(),
      ErrorType::with_text(ErrorKind::InvalidExpression, "(tests are not yet available)")));
}

}  // namespace v1::sieve
