#include "v1/sieve/compiler.h"
#include "v1/sieve/program.h"

namespace v1::sieve {

std::expected<Sieve, CompileError> Compiler::compile(std::string_view script) const {
  if (script.size() > max_script_size)
    return std::unexpected(CompileError::at(0, 0, ErrorType::of(ErrorKind::ScriptTooLong)));
  // The command grammar is still to come: until it is, no script compiles,
  // and the failure says so instead of handing out an empty program.
  return std::unexpected(CompileError::at(
      1, 1, ErrorType::with_text(ErrorKind::InvalidExpression, "(command grammar not yet available)")));
}

}  // namespace v1::sieve
