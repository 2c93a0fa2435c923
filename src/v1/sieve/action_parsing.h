// Rules every action and editing command shares while reading its
// arguments: the command and tag capability checks, the per-command tag
// slots, errors reported at the token after an argument, and the ":fcc" tag
// group of notify and vacation.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include "v1/sieve/compiler_state.h"

namespace v1::sieve {

// Whether `kind` may be used here: declared by `require` in this block or an
// enclosing one, or waived by the compiler's `no_capability_check` (which
// never waives "ihave").
bool action_capability_declared(const CompilerState& state, CapabilityKind kind);

// The command's own capability: UndeclaredCapability at the command word.
std::expected<void, CompileError> check_command_capability(const CompilerState& state, CapabilityKind kind);

// One tag of a command: DuplicatedParameter when its slot (shared by tags that
// exclude each other) is already taken, then UndeclaredCapability when the
// tag needs a capability that is missing; both at the tag.
std::expected<void, CompileError> claim_action_tag(CompilerState& state, std::size_t slot,
                                                   std::optional<CapabilityKind> capability, const LocatedToken& tag);

// An error reported at the token after the offending argument: that token is
// read and `type` returned at its place; UnexpectedEOF at the end of the
// script, and a tokenizer error unchanged.
CompileError error_at_next_token(CompilerState& state, ErrorType type);

// Whether a token can start a string list argument.
bool starts_string_list(const LocatedToken& token);

// The ":fcc" tag group as read by the tag loop.
struct FccTags {
  std::optional<Value> mailbox;
  bool create = false;
  std::vector<Value> flags;
  std::optional<Value> mailbox_id;
  std::optional<Value> special_use;
};

// After the positional argument: the Fcc when ":fcc" was given; none when no
// other tag of the group was either (an empty ":flags" list counts as none);
// otherwise MissingTag ":fcc" at the next token.
std::expected<std::optional<Fcc>, CompileError> resolve_fcc_tags(CompilerState& state, FccTags tags);

// Gives placeholder locals (indexes above `base`) in the values of an action
// or editing record (or a vacation test) their final numbers, as
// renumber_locals does for values; false when `instruction` is none of them.
bool renumber_action_locals(Instruction& instruction, std::uint16_t base);

}  // namespace v1::sieve
