#include "platform/try.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"
#include "v1/sieve/emitter.h"
#include "v1/sieve/program.h"

namespace v1::sieve {

std::expected<Sieve, CompileError> Compiler::compile(std::string_view script) const {
  if (script.size() > max_script_size)
    return std::unexpected(CompileError::at(0, 0, ErrorType::of(ErrorKind::ScriptTooLong)));
  CompilerState state(*this, script);
  TW_CHECK(state.parse());
  // The program stores the slot count in 16 bits: a script needing more is
  // too large for the format.
  if (state.variable_slots > 0xFFFF)
    return std::unexpected(CompileError::at(0, 0, ErrorType::of(ErrorKind::ScriptTooLong)));
  return emit_program(state.instructions, state.strings.texts(), static_cast<std::uint16_t>(state.variable_slots),
                      static_cast<std::uint16_t>(state.match_variables));
}

}  // namespace v1::sieve
