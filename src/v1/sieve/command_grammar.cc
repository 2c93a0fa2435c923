#include "v1/sieve/compiler_state.h"

namespace v1::sieve {

// The command grammar is still to come. Until it is, no script compiles, and
// the failure says so rather than handing out an empty program.
std::expected<void, CompileError> CompilerState::parse() {
  return std::unexpected(CompileError::at(
      1, 1, ErrorType::with_text(ErrorKind::InvalidExpression, "(command grammar not yet available)")));
}

}  // namespace v1::sieve
