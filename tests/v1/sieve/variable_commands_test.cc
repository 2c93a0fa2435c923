// set, let, eval and global, the variable slots and the final numbering of
// ":local" slots, compiled through the command frame.
#include <gtest/gtest.h>

#include "v1/sieve/frame_helpers.h"

namespace v1::sieve {
namespace {

using namespace test_support;

std::vector<const Set*> set_instructions(const FrameResult& r) {
  std::vector<const Set*> out;
  for (const Instruction& i : r.instructions)
    if (const auto* set = std::get_if<Set>(&i)) out.push_back(set);
  return out;
}

Variable local_slot(std::uint16_t slot) { return LocalVariable{slot}; }

TEST(SetCommand, Encoding) {
  auto r = compile_frame("require \"variables\"; set :upper :lower \"a\" \"b\";");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x00).u32(0).u32(1);
  code.u8(0x2F).u32(1).u32(2).record(4, 0, 0, 0, 0).record(1, 0, 0, 0, 1);
  ProgramBytes values;
  values.record(31, kCapVariables, 0, 0, 0);
  values.record(30, 0, 0, 0, 0).record(30, 1, 0, 0, 0);  // Lower before Upper
  EXPECT_EQ(r->blob, program_blob(1, 0, code, values, "b"));
}

// A replace modifier record is followed by its from and to values; the
// value assigned may read the variable being set.
TEST(SetCommand, ReplaceModifierEncoding) {
  auto r = compile_frame("require \"variables\"; set :length \"a\" :replace \"x\" \"yz\" \"${a}\";");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x00).u32(0).u32(1);
  code.u8(0x2F).u32(1).u32(4).record(4, 0, 0, 0, 0).record(4, 0, 0, 0, 0);
  ProgramBytes values;
  values.record(31, kCapVariables, 0, 0, 0);
  values.record(30, 8, 0, 0, 0).record(1, 0, 0, 0, 1).record(1, 0, 0, 1, 2);  // replace "x" by "yz"
  values.record(30, 7, 0, 0, 0);                                              // then length
  EXPECT_EQ(r->blob, program_blob(1, 0, code, values, "xyz"));
}

TEST(SetCommand, ModifierOrder) {
  using K = ModifierKind;
  struct Case {
    const char* arguments;
    std::vector<K> stored;
  };
  const Case cases[] = {
      {":upper :lower \"a\" \"b\"", {K::Lower, K::Upper}},
      {":quotewildcard :quoteregex \"a\" \"b\"", {K::QuoteRegex, K::QuoteWildcard}},
      {":lower :lower \"a\" \"b\"", {K::Lower}},
      {"\"a\" :length \"b\"", {K::Length}},
      {":replace \"x\" \"y\" :upper :replace \"p\" \"q\" \"a\" \"b\"", {K::Replace, K::Upper, K::Replace}},
      {":encodeurl :upperfirst :lowerfirst \"a\" \"b\"", {K::LowerFirst, K::UpperFirst, K::EncodeUrl}},
  };
  for (const Case& c : cases) {
    auto r = compile_frame(std::string("require \"variables\"; set ") + c.arguments + ";");
    ASSERT_TRUE(r.has_value()) << c.arguments << ": " << r.error().to_string();
    auto sets = set_instructions(*r);
    ASSERT_EQ(sets.size(), 1u);
    std::vector<K> got;
    for (const Modifier& m : sets[0]->modifiers) got.push_back(m.kind);
    EXPECT_EQ(got, c.stored) << c.arguments;
  }
}

// ":local" in a block takes a placeholder slot counted down from 65535; at
// the end it follows the ordinary slots, everywhere it is used.
TEST(SetCommand, LocalSlotsAreRenumberedAtTheEnd) {
  auto r = compile_frame(
      "require [\"variables\", \"vnd.tarnwick.expressions\"];\n"
      "set \"a\" \"1\"; set \"b\" \"2\";\n"
      "if true { set :local \"d\" \"4\"; set :local \"e\" \"${d}\"; set \"c\" \"3\"; }\n"
      "set \"a\" \"${e}\"; eval \"d + 1\"; set :local \"f\" \"5\";");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  auto sets = set_instructions(*r);
  ASSERT_EQ(sets.size(), 7u);
  // Ordinary slots: a 0, b 1, c 2, f 3; the block's locals d and e follow.
  const std::uint16_t names[] = {0, 1, 4, 5, 2, 0, 3};
  for (std::size_t i = 0; i < sets.size(); ++i) EXPECT_EQ(sets[i]->name, local_slot(names[i])) << i;
  EXPECT_EQ(sets[3]->value, (Value{local_slot(4)}));
  EXPECT_EQ(sets[5]->value, (Value{local_slot(5)}));
  const Eval* eval = nullptr;
  for (const Instruction& i : r->instructions)
    if (const auto* e = std::get_if<Eval>(&i)) eval = e;
  ASSERT_NE(eval, nullptr);
  ASSERT_FALSE(eval->expression.empty());
  EXPECT_EQ(eval->expression[0], (ExpressionItem{ExprLocal{4}}));
  EXPECT_EQ(r->variable_slots, 6u);
  EXPECT_EQ(r->blob[8] | (r->blob[9] << 8), 6);  // the header's variable count

  // The smallest case: three ordinary slots, one local in a block.
  auto small = compile_frame(
      "require \"variables\"; set \"a\" \"1\"; set \"b\" \"2\"; set \"c\" \"3\"; if true { set :local \"d\" \"4\"; }");
  ASSERT_TRUE(small.has_value()) << small.error().to_string();
  EXPECT_EQ(set_instructions(*small).back()->name, local_slot(3));
  EXPECT_EQ(small->variable_slots, 4u);
}

TEST(GlobalCommand, DeclaresLowerCaseNames) {
  auto r = compile_frame(
      "require [\"include\", \"variables\"]; global [\"Counter\", \"COUNTER\"]; set \"counter\" \"1\";");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  auto sets = set_instructions(*r);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]->name, (Variable{GlobalVariable{"counter"}}));
  EXPECT_EQ(r->variable_slots, 0u);
  // Nothing is appended for the global command itself.
  EXPECT_EQ(r->instructions.size(), 2u);
}

TEST(LetAndEval, Encoding) {
  auto r = compile_frame("require \"vnd.tarnwick.expressions\"; let \"x\" \"1 + 2\"; eval \"x\";");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  ProgramBytes code;
  code.u8(0x00).u32(0).u32(1);
  code.u8(0x3A).record(4, 0, 0, 0, 0).u32(1).u32(3);
  code.u8(0x39).u32(4).u32(1);
  ProgramBytes values;
  values.record(31, kCapExpressions, 0, 0, 0);
  values.record(2, 0, 0, 0, 1).record(2, 0, 0, 0, 2).record(20, 0, 0, 0, 0);  // 1 2 +
  values.record(4, 0, 0, 0, 0);                                               // x
  EXPECT_EQ(r->blob, program_blob(1, 0, code, values, ""));
}

TEST(VariableCommands, Errors) {
  auto undeclared_at = [](std::uint64_t column, CapabilityKind kind) {
    return CompileError::at(1, column,
                            ErrorType::with_capability(ErrorKind::UndeclaredCapability, Capability(kind)));
  };
  const std::string globals = "require [\"include\", \"variables\"]; ";  // 34 bytes
  const std::string name31(31, 'n');
  struct Case {
    std::string script;
    CompileError error;
  };
  const Case cases[] = {
      {"set \"a\" \"b\";", undeclared_at(1, CapabilityKind::Variables)},
      {"require \"variables\"; set \"${a}\" \"b\";",
       CompileError::at(1, 26, ErrorType::of(ErrorKind::ExpectedConstantString))},
      {"require \"variables\"; set :lower \"a\" 5;", token_failure(1, 37, "string", "5")},
      {"require \"variables\"; set \"a\";", token_failure(1, 29, "string", ";")},
      {"require \"variables\"; set \"a\" ", CompileError::at(1, 29, ErrorType::of(ErrorKind::UnexpectedEOF))},
      {"require \"variables\"; set \"x.y\" \"b\";",
       CompileError::at(1, 26, ErrorType::with_text(ErrorKind::InvalidNamespace, "x"))},
      {"let \"x\" \"1\";", undeclared_at(1, CapabilityKind::Expressions)},
      {"eval \"1\";", undeclared_at(1, CapabilityKind::Expressions)},
      {"require \"vnd.tarnwick.expressions\"; let \"${x}\" \"1\";",
       CompileError::at(1, 41, ErrorType::of(ErrorKind::ExpectedConstantString))},
      {"global \"a\";", undeclared_at(1, CapabilityKind::Include)},
      {"require \"include\"; global \"a\";", undeclared_at(20, CapabilityKind::Variables)},
      {globals + "set \"a\" \"1\"; global [\"b\", \"A\"] ;",
       CompileError::at(1, 66, ErrorType::with_text(ErrorKind::VariableIsLocal, "A"))},
      {globals + "global \"" + name31 + "x\";", CompileError::at(1, 76, ErrorType::of(ErrorKind::VariableTooLong))},
      {globals + "set \"a\" \"1\"; global \"a\"", CompileError::at(1, 57, ErrorType::of(ErrorKind::UnexpectedEOF))},
  };
  for (const Case& c : cases) {
    auto r = compile_frame(c.script);
    ASSERT_FALSE(r.has_value()) << c.script;
    EXPECT_EQ(r.error(), c.error) << c.script << "\n  got: " << r.error().debug();
  }
  // One byte shorter than the limit is accepted.
  EXPECT_TRUE(compile_frame(globals + "global \"" + name31 + "\";").has_value());
}

}  // namespace
}  // namespace v1::sieve
