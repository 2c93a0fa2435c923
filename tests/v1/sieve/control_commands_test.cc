// require, stop, include, return and the foreverypart and while loops with
// break and continue, compiled through the command frame.
#include <gtest/gtest.h>

#include "v1/sieve/frame_helpers.h"

namespace v1::sieve {
namespace {

using namespace test_support;

struct ControlErrorCase {
  const char* script;
  CompileError error;
};

void expect_control_errors(std::initializer_list<ControlErrorCase> cases,
                           const Compiler& compiler = Compiler::create()) {
  for (const ControlErrorCase& c : cases) {
    auto r = compile_frame(c.script, compiler);
    ASSERT_FALSE(r.has_value()) << c.script;
    EXPECT_EQ(r.error(), c.error) << c.script << "\n  got: " << r.error().debug();
  }
}

CompileError control_error(std::uint64_t line, std::uint64_t column, ErrorKind kind) {
  return CompileError::at(line, column, ErrorType::of(kind));
}

CompileError undeclared(std::uint64_t column, CapabilityKind kind) {
  return CompileError::at(1, column, ErrorType::with_capability(ErrorKind::UndeclaredCapability, Capability(kind)));
}

std::vector<std::vector<Capability>> require_lists(const FrameResult& r) {
  std::vector<std::vector<Capability>> out;
  for (const Instruction& i : r.instructions)
    if (const auto* req = std::get_if<Require>(&i)) out.push_back(req->capabilities);
  return out;
}

TEST(StopCommand, LoneStopIs41Bytes) {
  auto r = compile_frame("stop;");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x05);
  EXPECT_EQ(r->blob, program_blob(0, 0, code, {}, ""));
  EXPECT_EQ(r->blob.size(), 41u);
}

TEST(RequireCommand, OneInstructionPerBlockInDeclarationOrder) {
  auto r = compile_frame(
      "require \"fileinto\"; stop; require [\"x-made-up\", \"fileinto\", \"spamtestplus\"];\n"
      "if true { require [\"fileinto\", \"ihave\"]; require \"ihave\"; }");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x00).u32(0).u32(4);  //  0 Require [fileinto, x-made-up, spamtestplus, spamtest]
  code.u8(0x05);                //  9 Stop
  code.u8(0x07).u8(0x25).u32(25);  // 10 TestTrue, Jz past the block
  code.u8(0x00).u32(4).u32(1);  // 16 Require [ihave]: fileinto is declared outside
  ProgramBytes values;
  values.record(31, kCapFileInto, 0, 0, 0);
  values.record(31, kCapOther, 0, 0, 9);
  values.record(31, kCapSpamTestPlus, 0, 0, 0);
  values.record(31, kCapSpamTest, 0, 0, 0);
  values.record(31, kCapIhave, 0, 0, 0);
  EXPECT_EQ(r->blob, program_blob(0, 0, code, values, "x-made-up"));
}

TEST(RequireCommand, DeclarationsEndWithTheirBlock) {
  auto r = compile_frame("if true { require \"variables\"; set \"a\" \"b\"; } set \"a\" \"b\";");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), undeclared(47, CapabilityKind::Variables));
}

TEST(RequireCommand, WithoutCapabilityChecksOnlyIhaveIsRecorded) {
  Compiler compiler = Compiler::create();
  compiler.no_capability_check = true;
  auto r = compile_frame("require \"fileinto\"; require [\"ihave\", \"include\"]; set \"a\" \"b\";", compiler);
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  EXPECT_EQ(require_lists(*r), (std::vector<std::vector<Capability>>{{Capability(CapabilityKind::Ihave)}}));
}

TEST(RequireCommand, Errors) {
  Compiler compiler = Compiler::create();
  compiler.disabled_capabilities.insert(Capability(CapabilityKind::Reject));
  expect_control_errors(
      {
          {"require [];", token_failure(1, 10, "string", "]")},
          {"require [\"fileinto\" \"reject\"];", token_failure(1, 21, "']' or ','", "reject")},
          {"require [\"fileinto\", :copy];", token_failure(1, 22, "string", ":copy")},
          {"require fileinto;", token_failure(1, 9, "'[' or string", "fileinto")},
          {"require \"${a}\";", token_failure(1, 9, "'[' or string", "${a}")},
          {"require [\"fileinto\", \"reject\"];",
           CompileError::at(1, 22, ErrorType::with_capability(ErrorKind::UnsupportedCapability,
                                                               Capability(CapabilityKind::Reject)))},
          {"require [\"fileinto\" ", control_error(1, 20, ErrorKind::UnexpectedEOF)},
      },
      compiler);
}

TEST(IncludeCommand, Encoding) {
  auto r = compile_frame("require \"include\"; include :once :global \"common\"; include \"mine\"; return;");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x00).u32(0).u32(1);
  code.u8(0x36).u8(1).u8(1).u8(0).record(1, 0, 0, 0, 6);
  code.u8(0x36).u8(0).u8(0).u8(0).record(1, 0, 0, 6, 4);
  code.u8(0x37);
  ProgramBytes values;
  values.record(31, kCapInclude, 0, 0, 0);
  EXPECT_EQ(r->blob, program_blob(0, 0, code, values, "commonmine"));
}

TEST(IncludeCommand, Errors) {
  Compiler compiler = Compiler::create();
  compiler.max_includes = 3;
  expect_control_errors(
      {
          {"require \"include\"; include \"a\"; include \"b\"; include :optional \"c\"; include :once \"d\";",
           control_error(1, 69, ErrorKind::TooManyIncludes)},
          {"require \"include\"; include :global :personal \"a\";",
           control_error(1, 36, ErrorKind::DuplicatedParameter)},
          {"require \"include\"; include :once :optional :once \"a\";",
           control_error(1, 44, ErrorKind::DuplicatedParameter)},
          {"require \"include\"; include :copy \"a\";", token_failure(1, 28, "string", ":copy")},
          {"include \"a\";", undeclared(1, CapabilityKind::Include)},
          {"return;", undeclared(1, CapabilityKind::Include)},
      },
      compiler);
}

// foreverypart { foreverypart { return; } }: ForEveryPartPush P1:
// ForEveryPart(E1) ForEveryPartPush P2: ForEveryPart(E2) ForEveryPartPop 2
// Return Jmp(P2) E2: Jmp(P1) E1:
TEST(ForEveryPartCommand, NestedLoopsAndReturn) {
  auto r = compile_frame("require [\"include\", \"foreverypart\"]; foreverypart { foreverypart { return; } }");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x00).u32(0).u32(2);  //  0 Require
  code.u8(0x27);                //  9 ForEveryPartPush
  code.u8(0x28).u32(37);        // 10 ForEveryPart, exit past the outer loop
  code.u8(0x27);                // 15 ForEveryPartPush
  code.u8(0x28).u32(32);        // 16 ForEveryPart, exit past the inner loop
  code.u8(0x29).u32(2);         // 21 ForEveryPartPop 2
  code.u8(0x37);                // 26 Return
  code.u8(0x24).u32(16);        // 27 Jmp to the inner head
  code.u8(0x24).u32(10);        // 32 Jmp to the outer head
  ProgramBytes values;
  values.record(31, kCapInclude, 0, 0, 0).record(31, kCapForEveryPart, 0, 0, 0);
  EXPECT_EQ(r->blob, program_blob(0, 0, code, values, ""));
}

// A break in a while loop inside a foreverypart loop leaves the while loop
// only; a break naming the foreverypart loop pops it and leaves it.
TEST(BreakCommand, LeavesTheInnermostOrTheNamedLoop) {
  auto r = compile_frame(
      "require [\"foreverypart\", \"vnd.tarnwick.while\"];\n"
      "foreverypart :name \"outer\" { while \"1\" { break; break :name \"outer\"; continue; } }");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x00).u32(0).u32(2);        //  0 Require
  code.u8(0x27);                      //  9 ForEveryPartPush
  code.u8(0x28).u32(58);              // 10 ForEveryPart, exit past the loop
  code.u8(0x38).u32(2).u32(1).u32(53);  // 15 While "1", exit past the while loop
  code.u8(0x24).u32(53);              // 28 break: Jmp past the while loop
  code.u8(0x29).u32(1);               // 33 break :name: ForEveryPartPop 1
  code.u8(0x24).u32(58);              // 38 Jmp past the foreverypart loop
  code.u8(0x24).u32(15);              // 43 continue: Jmp to the While
  code.u8(0x24).u32(15);              // 48 end of the while body
  code.u8(0x24).u32(10);              // 53 end of the foreverypart body
  ProgramBytes values;
  values.record(31, kCapForEveryPart, 0, 0, 0).record(31, kCapWhile, 0, 0, 0);
  values.record(2, 0, 0, 0, 1);  // the expression: integer 1
  EXPECT_EQ(r->blob, program_blob(0, 0, code, values, ""));
}

TEST(ContinueCommand, JumpsToTheInnermostWhile) {
  auto r = compile_frame("require \"vnd.tarnwick.while\"; while \"1\" { while \"2\" { if true { continue; } } }");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  // Require, While 1, While 2, TestTrue, Jz, Jmp (continue), Jmp, Jmp.
  ASSERT_EQ(r->instructions.size(), 8u);
  EXPECT_EQ(std::get<Jmp>(r->instructions[5]).target, 2u);
  EXPECT_EQ(std::get<While>(r->instructions[2]).exit, 7u);
  EXPECT_EQ(std::get<While>(r->instructions[1]).exit, 8u);
}

TEST(LoopCommands, NestingLimitsAndLabels) {
  Compiler compiler = Compiler::create();
  compiler.max_nested_foreverypart = 3;
  const std::string prelude = "require \"foreverypart\"; ";
  auto loops = [&](int count, const char* between) {
    std::string script = prelude;
    for (int i = 0; i < count; ++i) script += std::string(between) + "foreverypart {";
    for (int i = 0; i < count; ++i) script += std::string(*between ? "}}" : "}");
    return script;
  };
  // The block a foreverypart stands in is not counted: four loops nested
  // directly compile, with an if between each two only three do.
  EXPECT_TRUE(compile_frame(loops(4, ""), compiler).has_value());
  EXPECT_FALSE(compile_frame(loops(5, ""), compiler).has_value());
  EXPECT_TRUE(compile_frame(loops(3, "if true {"), compiler).has_value());
  auto r = compile_frame(loops(4, "if true {"), compiler);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().error_type, ErrorType::of(ErrorKind::TooManyNestedForEveryParts));

  // Two loops of one name, one directly in the other, compile; a third in
  // them does not.
  EXPECT_TRUE(compile_frame(prelude + "foreverypart :name \"a\" { foreverypart :name \"a\" { } }").has_value());
  expect_control_errors({
      {"require \"foreverypart\"; foreverypart :name \"a\" { foreverypart :name \"a\" { "
       "foreverypart :name \"a\" { } } }",
       CompileError::at(1, 88, ErrorType::with_text(ErrorKind::LabelAlreadyDefined, "a"))},
      {"require \"foreverypart\"; foreverypart :name \"a\" { break :name \"b\"; }",
       CompileError::at(1, 56, ErrorType::with_text(ErrorKind::LabelUndefined, "b"))},
      {"require \"foreverypart\"; if true { break; }", control_error(1, 35, ErrorKind::BreakOutsideLoop)},
      {"require [\"foreverypart\", \"vnd.tarnwick.while\"]; foreverypart { continue; }",
       control_error(1, 64, ErrorKind::ContinueOutsideLoop)},
      {"break :name \"a\";", undeclared(1, CapabilityKind::ForEveryPart)},
      {"foreverypart { }", undeclared(1, CapabilityKind::ForEveryPart)},
      {"while \"1\" { }", undeclared(1, CapabilityKind::While)},
      {"continue;", undeclared(1, CapabilityKind::While)},
      {"require \"vnd.tarnwick.while\"; while \"nope(1)\" { }",
       CompileError::at(1, 37, ErrorType::with_text(ErrorKind::InvalidExpression,
                                                    "nope(1): Invalid variable or function name nope"))},
  });
}

}  // namespace
}  // namespace v1::sieve
