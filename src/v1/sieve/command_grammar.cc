// The command frame: reads a script token by token, dispatches each command
// word, opens and closes blocks, and turns the if/elsif/else chains and the
// loops into jumps by patching their targets once the blocks end.
//
// Layouts:
//   if T1 {A} elsif T2 {B} else {C}
//     := T1 Jz(L1) A Jmp(END)  L1: T2 Jz(L2) B Jmp(END)  L2: C  END:
//   foreverypart {A}  := ForEveryPartPush  P: ForEveryPart(E) A Jmp(P)  E:
//   while X {A}       := W: While X (E) A Jmp(W)  E:
#include <limits>

#include "platform/try.h"
#include "v1/sieve/command_frame.h"
#include "v1/sieve/compiler.h"

namespace v1::sieve {
namespace {

constexpr std::uint32_t kNoInstruction = std::numeric_limits<std::uint32_t>::max();

bool is_command_word(Word word) {
  switch (word) {
    case Word::Require: case Word::If: case Word::Elsif: case Word::Else: case Word::Stop: case Word::Include:
    case Word::Return: case Word::Global: case Word::Foreverypart: case Word::Break: case Word::While:
    case Word::Continue: case Word::Set: case Word::Let: case Word::Eval: case Word::Keep: case Word::Discard:
    case Word::Fileinto: case Word::Redirect: case Word::Reject: case Word::Ereject: case Word::Vacation:
    case Word::Notify: case Word::Error: case Word::Setflag: case Word::Addflag: case Word::Removeflag:
    case Word::Addheader: case Word::Deleteheader: case Word::Replace: case Word::Enclose: case Word::Extracttext:
    case Word::Convert: return true;
    default: return false;
  }
}

std::uint32_t instruction_count(const CompilerState& state) {
  return static_cast<std::uint32_t>(state.instructions.size());
}

// Aims the jump at `position` to `target`; a position holding another kind
// of instruction is left alone.
template <typename Jump>
void patch_jump(CompilerState& state, std::uint32_t position, std::uint32_t target) {
  if (position >= state.instructions.size()) return;
  if (auto* jump = std::get_if<Jump>(&state.instructions[position])) jump->target = target;
}

template <typename Head>
void patch_loop_exit(CompilerState& state, std::uint32_t position, std::uint32_t target) {
  if (position >= state.instructions.size()) return;
  if (auto* head = std::get_if<Head>(&state.instructions[position])) head->exit = target;
}

void patch_jumps(CompilerState& state, std::vector<std::uint32_t>& positions) {
  for (std::uint32_t position : positions) patch_jump<Jmp>(state, position, instruction_count(state));
  positions.clear();
}

std::expected<void, CompileError> parse_conditional(CompilerState& state, Word word, TestReader read_test) {
  if (word != Word::If && state.last_block_type != Word::If && state.last_block_type != Word::Elsif)
    return std::unexpected(expected_error(
        state.command_token, word == Word::Elsif ? "'if' before 'elsif'" : "'if' or 'elsif' before 'else'"));
  if (word != Word::Else) TW_CHECK(read_test(state));
  if (word == Word::If) state.block.end_jumps.clear();
  state.new_block = Block::create(word);
  return {};
}

std::expected<void, CompileError> dispatch_command(CompilerState& state, Word word, TestReader read_test) {
  switch (word) {
    case Word::Require: return parse_require_command(state);
    case Word::If:
    case Word::Elsif:
    case Word::Else: return parse_conditional(state, word, read_test);
    case Word::Stop: state.instructions.emplace_back(Stop{}); return {};
    case Word::Include: return parse_include_command(state);
    case Word::Return: return parse_return_command(state);
    case Word::Global: return parse_global_command(state);
    case Word::Foreverypart: return parse_foreverypart_command(state);
    case Word::Break: return parse_break_command(state);
    case Word::While: return parse_while_command(state);
    case Word::Continue: return parse_continue_command(state);
    case Word::Set: return parse_set_command(state);
    case Word::Let: return parse_let_command(state);
    case Word::Eval: return parse_eval_command(state);
    case Word::Keep: return state.parse_keep();
    case Word::Discard: return state.parse_discard();
    case Word::Fileinto: return state.parse_fileinto();
    case Word::Redirect: return state.parse_redirect();
    case Word::Reject: return state.parse_reject(false);
    case Word::Ereject: return state.parse_reject(true);
    case Word::Vacation: return state.parse_vacation();
    case Word::Notify: return state.parse_notify();
    case Word::Error: return state.parse_error();
    case Word::Setflag:
    case Word::Addflag:
    case Word::Removeflag: return state.parse_flag_action(word);
    case Word::Addheader: return state.parse_addheader();
    case Word::Deleteheader: return state.parse_deleteheader();
    case Word::Replace: return state.parse_replace();
    case Word::Enclose: return state.parse_enclose();
    case Word::Extracttext: return state.parse_extracttext();
    case Word::Convert: return state.parse_convert();
    default: return std::unexpected(expected_error(state.command_token, "command"));
  }
}

// Opens the block the command asked for: its start is where reading stopped
// after the command; the parent remembers its last instruction as the head
// the block's end patches.
std::expected<void, CompileError> open_block(CompilerState& state) {
  std::uint64_t line = state.tokenizer.line();
  std::uint64_t column = state.tokenizer.column();
  TW_CHECK(state.expect_token(Token::punctuation(TokenKind::LeftBrace)));
  if (state.block_stack.size() >= state.compiler.max_nested_blocks)
    return std::unexpected(
        CompileError::at(state.block.line_num, state.block.line_pos, ErrorType::of(ErrorKind::TooManyNestedBlocks)));
  state.block.last_block_start = state.instructions.empty() ? kNoInstruction : instruction_count(state) - 1;
  Block opened = std::move(*state.new_block);
  state.new_block.reset();
  opened.line_num = line;
  opened.line_pos = column;
  state.block_stack.push_back(std::move(state.block));
  state.block = std::move(opened);
  return {};
}

bool else_follows(CompilerState& state) {
  std::optional<LocatedToken> next = peek_token(state);
  return next && next->token.kind == TokenKind::Identifier &&
         (next->token.word == Word::Else || next->token.word == Word::Elsif);
}

template <typename Head>
void close_loop(CompilerState& state, Block& closing) {
  std::uint32_t head = state.block.last_block_start;
  state.instructions.emplace_back(Jmp{head});
  patch_loop_exit<Head>(state, head, instruction_count(state));
  patch_jumps(state, closing.loop_exits);
  state.last_block_type = Word::Not;
}

void close_block(CompilerState& state) {
  Block closing = std::move(state.block);
  if (closing.match_variables != 0) state.instructions.emplace_back(Clear{closing.match_variables, 0, 0});
  state.block = std::move(state.block_stack.back());
  state.block_stack.pop_back();
  switch (closing.kind) {
    case Word::If:
    case Word::Elsif: {
      bool chain_goes_on = else_follows(state);
      if (chain_goes_on) {
        state.block.end_jumps.push_back(instruction_count(state));
        state.instructions.emplace_back(Jmp{});
      }
      patch_jump<Jz>(state, state.block.last_block_start, instruction_count(state));
      if (chain_goes_on) {
        state.last_block_type = closing.kind;
      } else {
        patch_jumps(state, state.block.end_jumps);
        state.last_block_type = Word::Not;
      }
      break;
    }
    case Word::Else:
      patch_jumps(state, state.block.end_jumps);
      state.last_block_type = Word::Else;
      break;
    case Word::While: close_loop<While>(state, closing); break;
    case Word::Foreverypart: close_loop<ForEveryPart>(state, closing); break;
    default: break;
  }
}

// An unknown command under "ihave" is passed over and recorded as Invalid.
std::expected<void, CompileError> parse_unknown_command(CompilerState& state, const LocatedToken& word) {
  if (!state.has_capability(Capability(CapabilityKind::Ihave)))
    return std::unexpected(expected_error(word, "command"));
  TW_CHECK(state.skip_command());
  state.instructions.emplace_back(Invalid{to_text(word.token), static_cast<std::uint32_t>(word.line_num),
                                          static_cast<std::uint32_t>(word.line_pos)});
  return {};
}

std::expected<void, CompileError> finish_script(CompilerState& state) {
  if (!state.block_stack.empty())
    return std::unexpected(
        CompileError::at(state.block.line_num, state.block.line_pos, ErrorType::of(ErrorKind::UnterminatedBlock)));
  state.variable_slots = state.next_local + state.provisional_locals;
  if (state.provisional_locals > 0) {
    auto base = static_cast<std::uint16_t>(state.next_local);
    for (Instruction& instruction : state.instructions) renumber_instruction_locals(instruction, base);
  }
  return {};
}

}  // namespace

std::optional<LocatedToken> peek_token(CompilerState& state) {
  auto next = state.tokenizer.next_token();
  if (!next || !*next) return std::nullopt;
  state.tokenizer.unget(**next);
  return std::move(**next);
}

std::expected<void, CompileError> check_capability(const CompilerState& state, const Capability& capability,
                                                   const LocatedToken& token) {
  if (state.compiler.no_capability_check || state.has_capability(capability)) return {};
  return std::unexpected(token_error(token, ErrorType::with_capability(ErrorKind::UndeclaredCapability, capability)));
}

std::expected<void, CompileError> parse_commands(CompilerState& state, TestReader read_test) {
  while (true) {
    state.seen_arguments = {};
    state.new_block.reset();
    auto next = state.tokenizer.next_token();
    if (!next) return std::unexpected(next.error());
    if (!*next) return finish_script(state);
    LocatedToken token = std::move(**next);
    if (token.token.kind == TokenKind::Identifier && is_command_word(token.token.word)) {
      state.command_token = token;
      TW_CHECK(dispatch_command(state, token.token.word, read_test));
    } else if (token.token.kind == TokenKind::RightBrace && !state.block_stack.empty()) {
      close_block(state);
      continue;
    } else if (token.token.kind == TokenKind::Identifier || token.token.kind == TokenKind::Unrecognized) {
      TW_CHECK(parse_unknown_command(state, token));
      continue;
    } else {
      return std::unexpected(expected_error(token, "instruction"));
    }
    if (state.new_block) TW_CHECK(open_block(state));
    else TW_CHECK(state.expect_token(Token::punctuation(TokenKind::Semicolon)));
  }
}

std::expected<void, CompileError> CompilerState::parse() {
  return parse_commands(*this, [](CompilerState& state) { return state.parse_test(); });
}

}  // namespace v1::sieve
