// The command frame on its own: blocks, the if/elsif/else chain and its
// jumps, nesting limits, unknown commands and the end of the script. Tests
// are read by a stand-in reader (frame_helpers.h), so "if true" compiles
// to TestTrue and a Jz.
#include <gtest/gtest.h>

#include "v1/sieve/frame_helpers.h"

namespace v1::sieve {
namespace {

using test_support::compile_frame;
using test_support::program_blob;
using test_support::ProgramBytes;
using test_support::token_failure;

TEST(CommandFrame, EmptyScriptGivesAnEmptyProgram) {
  for (std::string_view script : {"", "  # comment only\n", "/* block */"}) {
    auto r = compile_frame(script);
    ASSERT_TRUE(r.has_value()) << script << ": " << r.error().to_string();
    EXPECT_TRUE(r->instructions.empty());
    EXPECT_EQ(r->variable_slots, 0u);
    EXPECT_EQ(r->blob, program_blob(0, 0, {}, {}, "")) << script;
  }
}

// if T1 {A} elsif T2 {B} else {C}: T1 Jz(L1) A Jmp(END) L1: T2 Jz(L2) B
// Jmp(END) L2: C END. Both Jmps are aimed past the else block.
TEST(CommandFrame, IfElsifElseChain) {
  auto r = compile_frame("if true { stop; } elsif false { stop; } else { stop; }");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x07);              //  0 TestTrue
  code.u8(0x25).u32(12);      //  1 Jz to the elsif test
  code.u8(0x05);              //  6 Stop
  code.u8(0x24).u32(25);      //  7 Jmp to the end
  code.u8(0x08);              // 12 TestFalse
  code.u8(0x25).u32(24);      // 13 Jz to the else body
  code.u8(0x05);              // 18 Stop
  code.u8(0x24).u32(25);      // 19 Jmp to the end
  code.u8(0x05);              // 24 Stop (else body)
  EXPECT_EQ(r->blob, program_blob(0, 0, code, {}, ""));
}

TEST(CommandFrame, IfAloneJumpsPastItsBlock) {
  auto r = compile_frame("if true { stop; }");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x07).u8(0x25).u32(7).u8(0x05);
  EXPECT_EQ(r->blob, program_blob(0, 0, code, {}, ""));
  ASSERT_EQ(r->instructions.size(), 3u);
  EXPECT_EQ(std::get<Jz>(r->instructions[1]).target, 3u);
}

// Chains restart at every if; a chain's end jumps are patched when the
// chain ends, also when its blocks hold chains of their own.
TEST(CommandFrame, NestedAndConsecutiveChains) {
  auto r = compile_frame(
      "if true { if false { stop; } else { stop; } } else { stop; }\n"
      "if false { stop; }");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes expected;
  expected.u8(0x07);              //  0 TestTrue
  expected.u8(0x25).u32(24);      //  1 Jz to the outer else body
  expected.u8(0x08);              //  6 TestFalse
  expected.u8(0x25).u32(18);      //  7 Jz to the inner else body
  expected.u8(0x05);              // 12 Stop
  expected.u8(0x24).u32(19);      // 13 Jmp past the inner else
  expected.u8(0x05);              // 18 Stop (inner else)
  expected.u8(0x24).u32(25);      // 19 Jmp past the outer else
  expected.u8(0x05);              // 24 Stop (outer else)
  expected.u8(0x08);              // 25 TestFalse: a new chain
  expected.u8(0x25).u32(32);      // 26 Jz past its block
  expected.u8(0x05);              // 31 Stop
  EXPECT_EQ(r->blob, program_blob(0, 0, expected, {}, ""));
}

TEST(CommandFrame, Errors) {
  struct Case {
    const char* script;
    CompileError error;
  };
  const Case cases[] = {
      {"if true {} stop; else {}", token_failure(1, 18, "'if' or 'elsif' before 'else'", "else")},
      {"if true {} else {} else {}", token_failure(1, 20, "'if' or 'elsif' before 'else'", "else")},
      {"stop; elsif true {}", token_failure(1, 7, "'if' before 'elsif'", "elsif")},
      {"else {}", token_failure(1, 1, "'if' or 'elsif' before 'else'", "else")},
      {"}", token_failure(1, 1, "instruction", "}")},
      {"stop; }", token_failure(1, 7, "instruction", "}")},
      {"\"text\";", token_failure(1, 1, "instruction", "text")},
      {"stop stop;", token_failure(1, 6, "';'", "stop")},
      {"if true stop;", token_failure(1, 9, "'{'", "stop")},
      {"frobnicate;", token_failure(1, 1, "command", "frobnicate")},
      {"header;", token_failure(1, 1, "command", "header")},
      {"stop ", CompileError::at(1, 5, ErrorType::of(ErrorKind::UnexpectedEOF))},
      {"if true ", CompileError::at(1, 8, ErrorType::of(ErrorKind::UnexpectedEOF))},
      {"stop;\nif true {\n  stop;\n", CompileError::at(2, 8, ErrorType::of(ErrorKind::UnterminatedBlock))},
      {"stop; \"open", CompileError::at(1, 7, ErrorType::of(ErrorKind::UnterminatedString))},
  };
  for (const Case& c : cases) {
    auto r = compile_frame(c.script);
    ASSERT_FALSE(r.has_value()) << c.script;
    EXPECT_EQ(r.error(), c.error) << c.script << "\n  got: " << r.error().debug();
  }
}

// With the limit n, blocks nest n deep; the (n+1)th fails at the start of
// the innermost open block.
TEST(CommandFrame, NestedBlockLimit) {
  Compiler compiler = Compiler::create();
  compiler.max_nested_blocks = 15;
  auto nested = [](int depth) {
    std::string script;
    for (int i = 0; i < depth; ++i) script += "if true {";
    for (int i = 0; i < depth; ++i) script += "}";
    return script;
  };
  EXPECT_TRUE(compile_frame(nested(15), compiler).has_value());
  auto r = compile_frame(nested(16), compiler);
  ASSERT_FALSE(r.has_value());
  // "if true {" is 9 bytes: the fifteenth block starts where reading stopped
  // after its "true", at the blank that ends the word (column 14 * 9 + 8).
  EXPECT_EQ(r.error(), CompileError::at(1, 14 * 9 + 8, ErrorType::of(ErrorKind::TooManyNestedBlocks)));
}

TEST(CommandFrame, UnknownCommandsUnderIhave) {
  auto r = compile_frame("require \"ihave\";\nfrobnicate \"x\" { stop; } stop;\nheader :is \"a\" \"b\";");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x00).u32(0).u32(1);                         //  0 Require [ihave]
  code.u8(0x06).u32(0).u32(10).u32(2).u32(1);          //  9 Invalid "frobnicate" at 2:1
  code.u8(0x05);                                       // 26 Stop
  code.u8(0x06).u32(10).u32(6).u32(3).u32(1);          // 27 Invalid "header" at 3:1
  ProgramBytes values;
  values.record(31, test_support::kCapIhave, 0, 0, 0);
  EXPECT_EQ(r->blob, program_blob(0, 0, code, values, "frobnicateheader"));

  // The skipped command still has to end: a "}" without its block fails.
  auto unbalanced = compile_frame("require \"ihave\"; frobnicate }");
  ASSERT_FALSE(unbalanced.has_value());
  EXPECT_EQ(unbalanced.error(), token_failure(1, 29, "instruction", "}"));
}

// A block whose commands read match variables of a test in it releases them
// when it closes.
TEST(CommandFrame, ClosingBlockReleasesItsMatchVariables) {
  auto r = compile_frame("require \"variables\"; if true { if matches { set \"a\" \"${1}\"; } }");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  const auto& list = r->instructions;
  ASSERT_GE(list.size(), 2u);
  const auto* clear = std::get_if<Clear>(&list[list.size() - 1]);
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->match_variables, 0b10u);
  EXPECT_EQ(clear->first_local, 0u);
  EXPECT_EQ(clear->local_count, 0u);
}

}  // namespace
}  // namespace v1::sieve
