// The command frame: the token loop over a script, command dispatch, blocks
// and their jump patching, and the control and variable commands it
// dispatches to. CompilerState::parse runs the loop with the test grammar;
// a caller may hand it another test reader (one that appends a Test and a
// final Jz), which is how the frame is exercised on its own.
#pragma once

#include <expected>

#include "v1/sieve/compiler_state.h"

namespace v1::sieve {

// Reads one test, appending its instructions and a final Jz with an unset
// target.
using TestReader = std::expected<void, CompileError> (*)(CompilerState& state);

// Compiles every command of the script, then sets the variable counts and
// renumbers the ":local" slots.
std::expected<void, CompileError> parse_commands(CompilerState& state, TestReader read_test);

// UndeclaredCapability at `token` unless `capability` is declared in the
// current or an enclosing block, or capability checks are off.
std::expected<void, CompileError> check_capability(const CompilerState& state, const Capability& capability,
                                                   const LocatedToken& token);

// The next token, which is given back; none at the end of the script or when
// it cannot be read (the error is dropped).
std::optional<LocatedToken> peek_token(CompilerState& state);

// ---- commands (control_commands.cc, variable_commands.cc) ----
// Each is called right after its command word was read (`command_token`).
std::expected<void, CompileError> parse_require_command(CompilerState& state);
std::expected<void, CompileError> parse_include_command(CompilerState& state);
std::expected<void, CompileError> parse_return_command(CompilerState& state);
std::expected<void, CompileError> parse_foreverypart_command(CompilerState& state);
std::expected<void, CompileError> parse_break_command(CompilerState& state);
std::expected<void, CompileError> parse_while_command(CompilerState& state);
std::expected<void, CompileError> parse_continue_command(CompilerState& state);
std::expected<void, CompileError> parse_set_command(CompilerState& state);
std::expected<void, CompileError> parse_let_command(CompilerState& state);
std::expected<void, CompileError> parse_eval_command(CompilerState& state);
std::expected<void, CompileError> parse_global_command(CompilerState& state);

// Gives every ":local" placeholder slot (above `base`) of one instruction its
// final number: slot s becomes base + (0xFFFF - s), in 16 bits.
void renumber_instruction_locals(Instruction& instruction, std::uint16_t base);

}  // namespace v1::sieve
