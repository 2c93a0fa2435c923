// Helpers of the command frame tests: compiling a script through the frame
// with a stand-in test reader, and writing expected program bytes field by
// field.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "v1/sieve/command_frame.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"
#include "v1/sieve/emitter.h"
#include "v1/sieve/program.h"

namespace v1::sieve::test_support {

// A test reader for the frame on its own: "true" and "false" append TestTrue
// and TestFalse, "matches" a string test with ":matches" (so the block it
// stands in records a test carrying match variables); each then a Jz.
inline std::expected<void, CompileError> read_stand_in_test(CompilerState& state) {
  auto next = state.next_token_required();
  if (!next) return std::unexpected(next.error());
  const Token& token = next->token;
  Test test = TestTrue{};
  if (token.kind == TokenKind::Identifier && token.word == Word::False) {
    test = TestFalse{};
  } else if (token.kind == TokenKind::Identifier && token.word == Word::Matches) {
    auto match = state.parse_match_type(Word::Matches);
    if (!match) return std::unexpected(match.error());
    TestString string_test;
    string_test.match_type = *match;
    test = std::move(string_test);
  } else if (token.kind != TokenKind::Identifier || token.word != Word::True) {
    return std::unexpected(expected_error(*next, "test"));
  }
  state.instructions.emplace_back(TestInstruction{std::make_unique<Test>(std::move(test))});
  state.instructions.emplace_back(Jz{});
  return {};
}

// What the frame made of a script: the state after parsing (instructions,
// pool, counts) and the program bytes.
struct FrameResult {
  std::vector<Instruction> instructions;
  std::uint32_t variable_slots = 0;
  std::vector<std::uint8_t> blob;
};

inline std::expected<FrameResult, CompileError> compile_frame(std::string_view script,
                                                              const Compiler& compiler = Compiler::create()) {
  CompilerState state(compiler, script);
  auto parsed = parse_commands(state, read_stand_in_test);
  if (!parsed) return std::unexpected(parsed.error());
  Sieve program = emit_program(state.instructions, state.strings.texts(),
                               static_cast<std::uint16_t>(state.variable_slots),
                               static_cast<std::uint16_t>(state.match_variables));
  return FrameResult{std::move(state.instructions), state.variable_slots, to_blob(program)};
}

// Little-endian program bytes written out field by field.
struct ProgramBytes {
  std::vector<std::uint8_t> b;
  ProgramBytes& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  ProgramBytes& le(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  ProgramBytes& u16(std::uint16_t v) { return le(v, 2); }
  ProgramBytes& u32(std::uint32_t v) { return le(v, 4); }
  ProgramBytes& u64(std::uint64_t v) { return le(v, 8); }
  ProgramBytes& text(std::string_view t) {
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
  ProgramBytes& record(std::uint8_t tag, std::uint8_t aux, std::uint16_t half, std::uint32_t word, std::uint64_t l) {
    return u8(tag).u8(aux).u16(half).u32(word).u64(l);
  }
  ProgramBytes& bytes(const ProgramBytes& other) {
    b.insert(b.end(), other.b.begin(), other.b.end());
    return *this;
  }
};

// The whole blob: the 40-byte header, then the sections (no header names,
// no patterns, no regular expressions).
inline std::vector<std::uint8_t> program_blob(std::uint16_t variables, std::uint16_t match_variables,
                                              const ProgramBytes& code, const ProgramBytes& values,
                                              std::string_view strings) {
  ProgramBytes out;
  out.text("SIEV").u16(1).u16(0).u16(variables).u16(match_variables);
  out.u32(static_cast<std::uint32_t>(code.b.size())).u32(static_cast<std::uint32_t>(values.b.size()));
  out.u32(static_cast<std::uint32_t>(strings.size())).u32(0).u32(0).u32(0).u32(0);
  out.bytes(code).bytes(values).text(strings);
  return out.b;
}

// Capability numbers of the capability records.
inline constexpr std::uint8_t kCapFileInto = 3;
inline constexpr std::uint8_t kCapOther = 6;
inline constexpr std::uint8_t kCapVariables = 14;
inline constexpr std::uint8_t kCapForEveryPart = 16;
inline constexpr std::uint8_t kCapReject = 25;
inline constexpr std::uint8_t kCapIhave = 38;
inline constexpr std::uint8_t kCapInclude = 40;
inline constexpr std::uint8_t kCapSpamTest = 42;
inline constexpr std::uint8_t kCapSpamTestPlus = 43;
inline constexpr std::uint8_t kCapExpressions = 45;
inline constexpr std::uint8_t kCapWhile = 46;

// An expected failure: kind, expected text (or payload text), found text,
// position.
inline CompileError token_failure(std::uint64_t line, std::uint64_t column, std::string expected, std::string found) {
  return CompileError::at(line, column, ErrorType::unexpected_token(std::move(expected), std::move(found)));
}

}  // namespace v1::sieve::test_support
