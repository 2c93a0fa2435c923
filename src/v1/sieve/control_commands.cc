// The commands that change the flow of a script rather than act on the
// message: require, include, return, and the foreverypart and while loops
// with break and continue.
#include "platform/try.h"
#include "v1/sieve/command_frame.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/expression.h"

namespace v1::sieve {
namespace {

// Argument slots of include's tags.
constexpr std::size_t kIncludeLocationSlot = 0;
constexpr std::size_t kIncludeOnceSlot = 1;
constexpr std::size_t kIncludeOptionalSlot = 2;

std::uint32_t control_instruction_count(const CompilerState& state) {
  return static_cast<std::uint32_t>(state.instructions.size());
}

// Marks a tag's argument slot; a second tag of the slot is refused.
std::expected<void, CompileError> take_argument_slot(CompilerState& state, std::size_t slot, const LocatedToken& tag) {
  if (state.seen_arguments[slot])
    return std::unexpected(token_error(tag, ErrorType::of(ErrorKind::DuplicatedParameter)));
  state.seen_arguments[slot] = true;
  return {};
}

std::expected<void, CompileError> declare_required(CompilerState& state, std::vector<Capability>& declared,
                                                   const LocatedToken& name) {
  return state.require_capability(declared, Capability::parse(to_text(name.token)), name.line_num, name.line_pos);
}

// The enclosing blocks from the innermost out: the current block, then the
// block stack from its end.
template <typename Visit>
void walk_blocks_inward_out(CompilerState& state, Visit visit) {
  if (!visit(state.block, state.block_stack.size())) return;
  for (std::size_t i = state.block_stack.size(); i-- > 0;)
    if (!visit(state.block_stack[i], i)) return;
}

std::uint32_t enclosing_foreverypart_count(CompilerState& state) {
  std::uint32_t count = 0;
  walk_blocks_inward_out(state, [&](Block& b, std::size_t) {
    if (b.kind == Word::Foreverypart) ++count;
    return true;
  });
  return count;
}

// Leaves loop `target` with a Jmp its end aims past the loop.
void jump_out_of(CompilerState& state, Block& target) {
  target.loop_exits.push_back(control_instruction_count(state));
  state.instructions.emplace_back(Jmp{});
}

}  // namespace

std::expected<void, CompileError> parse_require_command(CompilerState& state) {
  std::vector<Capability> declared;
  TW_TRY(LocatedToken first, state.next_token_required());
  if (first.token.kind == TokenKind::ConstantString) {
    TW_CHECK(declare_required(state, declared, first));
  } else if (first.token.kind == TokenKind::LeftBracket) {
    while (true) {
      TW_TRY(LocatedToken name, state.next_token_required());
      if (name.token.kind != TokenKind::ConstantString) return std::unexpected(expected_error(name, "string"));
      TW_CHECK(declare_required(state, declared, name));
      TW_TRY(LocatedToken separator, state.next_token_required());
      if (separator.token.kind == TokenKind::RightBracket) break;
      if (separator.token.kind != TokenKind::Comma) return std::unexpected(expected_error(separator, "']' or ','"));
    }
  } else {
    return std::unexpected(expected_error(first, "'[' or string"));
  }
  if (declared.empty()) return {};
  if (!state.block.require_position) {
    state.block.require_position = control_instruction_count(state);
    state.instructions.emplace_back(Require{std::move(declared)});
  } else if (auto* existing = std::get_if<Require>(&state.instructions[*state.block.require_position])) {
    existing->capabilities.insert(existing->capabilities.end(), declared.begin(), declared.end());
  }
  return {};
}

std::expected<void, CompileError> parse_include_command(CompilerState& state) {
  const LocatedToken command = state.command_token;
  if (state.includes >= state.compiler.max_includes)
    return std::unexpected(token_error(command, ErrorType::of(ErrorKind::TooManyIncludes)));
  TW_CHECK(check_capability(state, Capability(CapabilityKind::Include), command));
  Include include;
  while (true) {
    TW_TRY(LocatedToken t, state.next_token_required());
    if (t.token.kind == TokenKind::Tag && (t.token.word == Word::Global || t.token.word == Word::Personal)) {
      TW_CHECK(take_argument_slot(state, kIncludeLocationSlot, t));
      include.global = t.token.word == Word::Global;
    } else if (t.token.kind == TokenKind::Tag && t.token.word == Word::Once) {
      TW_CHECK(take_argument_slot(state, kIncludeOnceSlot, t));
      include.once = true;
    } else if (t.token.kind == TokenKind::Tag && t.token.word == Word::Optional) {
      TW_CHECK(take_argument_slot(state, kIncludeOptionalSlot, t));
      include.optional = true;
    } else {
      TW_TRY(Value name, state.parse_compiled_string_from(std::move(t)));
      include.name = std::move(name);
      break;
    }
  }
  state.instructions.emplace_back(std::move(include));
  ++state.includes;
  return {};
}

std::expected<void, CompileError> parse_return_command(CompilerState& state) {
  TW_CHECK(check_capability(state, Capability(CapabilityKind::Include), state.command_token));
  if (std::uint32_t loops = enclosing_foreverypart_count(state); loops > 0)
    state.instructions.emplace_back(ForEveryPartPop{loops});
  state.instructions.emplace_back(Return{});
  return {};
}

std::expected<void, CompileError> parse_foreverypart_command(CompilerState& state) {
  const LocatedToken command = state.command_token;
  TW_CHECK(check_capability(state, Capability(CapabilityKind::ForEveryPart), command));
  // The block the command stands in is not on the stack and is not counted.
  std::uint64_t nested = 0;
  for (const Block& b : state.block_stack)
    if (b.kind == Word::Foreverypart) ++nested;
  if (nested == state.compiler.max_nested_foreverypart)
    return std::unexpected(token_error(command, ErrorType::of(ErrorKind::TooManyNestedForEveryParts)));
  Block loop = Block::create(Word::Foreverypart);
  if (auto next = peek_token(state); next && next->token.kind == TokenKind::Tag && next->token.word == Word::Name) {
    TW_TRY(LocatedToken tag, state.next_token_required());
    TW_TRY(std::string name, state.parse_constant_string());
    for (const Block& b : state.block_stack)
      if (b.kind == Word::Foreverypart && b.label == name)
        return std::unexpected(token_error(tag, ErrorType::with_text(ErrorKind::LabelAlreadyDefined, name)));
    loop.label = std::move(name);
  }
  state.new_block = std::move(loop);
  state.instructions.emplace_back(ForEveryPartPush{});
  state.instructions.emplace_back(ForEveryPart{});
  return {};
}

std::expected<void, CompileError> parse_break_command(CompilerState& state) {
  const LocatedToken command = state.command_token;
  if (auto next = peek_token(state); next && next->token.kind == TokenKind::Tag && next->token.word == Word::Name) {
    TW_CHECK(check_capability(state, Capability(CapabilityKind::ForEveryPart), command));
    TW_TRY(LocatedToken tag, state.next_token_required());
    TW_TRY(std::string name, state.parse_constant_string());
    std::uint32_t passed = 0;
    Block* target = nullptr;
    walk_blocks_inward_out(state, [&](Block& b, std::size_t) {
      if (b.kind != Word::Foreverypart) return true;
      ++passed;
      if (b.label == name) target = &b;
      return target == nullptr;
    });
    if (!target) return std::unexpected(token_error(tag, ErrorType::with_text(ErrorKind::LabelUndefined, name)));
    state.instructions.emplace_back(ForEveryPartPop{passed});
    jump_out_of(state, *target);
    return {};
  }
  Block* target = nullptr;
  walk_blocks_inward_out(state, [&](Block& b, std::size_t) {
    if (b.kind == Word::Foreverypart || b.kind == Word::While) target = &b;
    return target == nullptr;
  });
  if (!target) return std::unexpected(token_error(command, ErrorType::of(ErrorKind::BreakOutsideLoop)));
  if (target->kind == Word::Foreverypart) state.instructions.emplace_back(ForEveryPartPop{1});
  jump_out_of(state, *target);
  return {};
}

std::expected<void, CompileError> parse_while_command(CompilerState& state) {
  TW_CHECK(check_capability(state, Capability(CapabilityKind::While), state.command_token));
  state.new_block = Block::create(Word::While);
  TW_TRY(std::vector<ExpressionItem> expression, parse_expression(state));
  state.instructions.emplace_back(While{std::move(expression), kUnsetTarget});
  return {};
}

std::expected<void, CompileError> parse_continue_command(CompilerState& state) {
  TW_CHECK(check_capability(state, Capability(CapabilityKind::While), state.command_token));
  // The head of a while block is the last_block_start of the block around it.
  std::optional<std::uint32_t> head;
  walk_blocks_inward_out(state, [&](Block& b, std::size_t depth) {
    if (b.kind == Word::While && depth > 0) head = state.block_stack[depth - 1].last_block_start;
    return !head;
  });
  if (!head) return std::unexpected(token_error(state.command_token, ErrorType::of(ErrorKind::ContinueOutsideLoop)));
  state.instructions.emplace_back(Jmp{*head});
  return {};
}

}  // namespace v1::sieve
