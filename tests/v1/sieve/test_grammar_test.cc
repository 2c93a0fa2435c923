// The frame of the test grammar: negation, anyof/allof with their jumps,
// parentheses, unknown test names, capabilities and nesting.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

// Kind, payload and place of an error in one line: "UnexpectedEOF @1:5".
std::string grammar_error_text(const CompileError& e) {
  return fmt::format("{} @{}:{}", debug_text(e.error_type), e.line_num, e.line_pos);
}

// One instruction in short: "T:Exists" (a test, "!" when negated),
// "Jz>3", "Jnz>?" (target unset), "Eval:2" (items).
std::string grammar_step_text(const Instruction& instruction) {
  if (const auto* jz = std::get_if<Jz>(&instruction))
    return jz->target == kUnsetTarget ? "Jz>?" : fmt::format("Jz>{}", jz->target);
  if (const auto* jnz = std::get_if<Jnz>(&instruction))
    return jnz->target == kUnsetTarget ? "Jnz>?" : fmt::format("Jnz>{}", jnz->target);
  if (const auto* eval = std::get_if<Eval>(&instruction)) return fmt::format("Eval:{}", eval->expression.size());
  const Test& test = *std::get<TestInstruction>(instruction).test;
  if (std::holds_alternative<TestTrue>(test)) return "T:True";
  if (std::holds_alternative<TestFalse>(test)) return "T:False";
  if (const auto* e = std::get_if<TestExists>(&test)) return e->is_not ? "T:!Exists" : "T:Exists";
  if (const auto* h = std::get_if<TestHeader>(&test)) return h->is_not ? "T:!Header" : "T:Header";
  if (const auto* i = std::get_if<TestInvalid>(&test))
    return fmt::format("T:Invalid({}@{}:{})", i->name, i->line_num, i->line_pos);
  if (const auto* s = std::get_if<TestSize>(&test)) return s->is_not ? "T:!Size" : "T:Size";
  return "T:other";
}

class TestFrame : public ::testing::Test {
 protected:
  // Parses one test of `script`; the instructions in short, or the error.
  std::string run(std::string_view script, std::initializer_list<CapabilityKind> declared = {}) {
    state.emplace(compiler, script);
    for (CapabilityKind c : declared) state->block.capabilities.insert(Capability(c));
    auto parsed = state->parse_test();
    if (!parsed) return grammar_error_text(parsed.error());
    std::string out;
    for (const Instruction& i : state->instructions) out += (out.empty() ? "" : " ") + grammar_step_text(i);
    return out;
  }
  // The next token the caller would read, as text.
  std::string rest() {
    auto next = state->tokenizer.next_token();
    if (!next) return "error";
    return *next ? to_text((*next)->token) : "end";
  }

  Compiler compiler = Compiler::create();
  std::optional<CompilerState> state;
};

TEST_F(TestFrame, NegationAndGroupsCompileToTestsAndJumps) {
  struct Case {
    std::string_view script;
    std::string_view instructions;
  };
  const Case cases[] = {
      {"true {", "T:True Jz>?"},
      {"not true {", "T:False Jz>?"},
      {"not false {", "T:True Jz>?"},
      {"not not exists \"x\" {", "T:Exists Jz>?"},
      {"not size :over 1 {", "T:!Size Jz>?"},
      // anyof: a jump when true past the group; allof: a jump when false.
      {"anyof(true, false) {", "T:True Jnz>3 T:False Jz>?"},
      {"allof(true, false) {", "T:True Jz>3 T:False Jz>?"},
      // not anyof(a, b) is allof(not a, not b), and the reverse.
      {"not anyof(exists \"x\", exists \"y\") {", "T:!Exists Jz>3 T:!Exists Jz>?"},
      {"not allof(exists \"x\", exists \"y\") {", "T:!Exists Jnz>3 T:!Exists Jz>?"},
      {"not anyof(true, false) {", "T:False Jz>3 T:True Jz>?"},
      // The inner group's jump aims at the outer group's jump.
      {"anyof(anyof(true, false), exists \"c\") {", "T:True Jnz>3 T:False Jnz>5 T:Exists Jz>?"},
      {"allof(exists \"a\", not anyof(exists \"b\", exists \"c\")) {",
       "T:Exists Jz>5 T:!Exists Jz>5 T:!Exists Jz>?"},
      // A group keeps its own negation after an inner group closes.
      {"not anyof(allof(true, true), exists \"c\") {", "T:False Jnz>3 T:False Jz>5 T:!Exists Jz>?"},
      // Two tests without a comma are both kept; nothing joins them.
      {"anyof(true false) {", "T:True T:False Jz>?"},
      {"anyof() {", "Jz>?"},
      {"allof() {", "Jz>?"},
      {"((exists \"x\")) {", "T:Exists Jz>?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.script), c.instructions) << c.script;
    EXPECT_EQ(rest(), "{") << c.script;
  }
}

TEST_F(TestFrame, UnknownTestsAreKeptByNameAndPlace) {
  EXPECT_EQ(run("foo \"x\" (\"a\", \"b\") {"), "T:Invalid(foo@1:1) Jz>?");
  EXPECT_EQ(rest(), "{");
  EXPECT_EQ(run("reject \"x\";"), "T:Invalid(reject@1:1) Jz>?");
  EXPECT_EQ(rest(), "end");  // the ';' was skipped with the arguments
  EXPECT_EQ(run("anyof(xyz (\"a\", \"b\"), true) {"), "T:Invalid(xyz@1:7) Jnz>3 T:True Jz>?");
  EXPECT_EQ(run("\n  bar [\"(\" ( ] {"), "T:Invalid(bar@2:3) Jz>?");
  EXPECT_EQ(rest(), "{");  // a '{' ends the arguments even inside parentheses
}

TEST_F(TestFrame, MisplacedTokensAreNoTestName) {
  struct Case {
    std::string_view script;
    std::string_view error;
  };
  const Case cases[] = {
      {"", "UnexpectedEOF @1:0"},
      {"anyof(true,", "UnexpectedToken { expected: \"test name\", found: \",\" } @1:11"},
      {"anyof(,", "UnexpectedToken { expected: \"test name\", found: \",\" } @1:7"},
      {", true", "UnexpectedToken { expected: \"test name\", found: \",\" } @1:1"},
      {") true", "UnexpectedToken { expected: \"test name\", found: \")\" } @1:1"},
      // After a comma a test name must follow directly, not a parenthesis.
      {"anyof((true), (false))", "UnexpectedToken { expected: \"test name\", found: \",\" } @1:13"},
      {"anyof(true, \"x\")", "UnexpectedToken { expected: \"test name\", found: \",\" } @1:11"},
      {":is \"a\"", "UnexpectedToken { expected: \"test name\", found: \":is\" } @1:1"},
      {"\"x\"", "UnexpectedToken { expected: \"test name\", found: \"x\" } @1:1"},
      {"{", "UnexpectedToken { expected: \"test name\", found: \"{\" } @1:1"},
      // `not` must stand right before a test name.
      {"not ", "UnexpectedToken { expected: \"test name\", found: \"not\" } @1:1"},
      {"not (exists \"x\")", "UnexpectedToken { expected: \"test name\", found: \"not\" } @1:1"},
      {"anyof true ", "UnexpectedToken { expected: \"'('\", found: \"true\" } @1:7"},
      {"anyof", "UnexpectedEOF @1:5"},
      {"(exists \"x\" {", "UnexpectedToken { expected: \"')'\", found: \"{\" } @1:13"},
      {"(exists \"x\"", "UnexpectedEOF @1:11"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.script), c.error) << c.script;
}

TEST_F(TestFrame, NestingStopsAtTheLimit) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "anyof(";
  std::string closed = fifteen + "true" + std::string(15, ')') + " {";
  EXPECT_EQ(run(closed), "T:True Jz>?");
  EXPECT_EQ(run(fifteen + " anyof(true)"), "TooManyNestedTests @1:92");

  compiler.max_nested_tests = 1;
  EXPECT_EQ(run("allof(true) {"), "T:True Jz>?");
  EXPECT_EQ(run("allof(anyof(true))"), "TooManyNestedTests @1:7");
}

TEST_F(TestFrame, TestWordsNeedTheirCapability) {
  EXPECT_EQ(run("body \"x\""), "UndeclaredCapability(Body) @1:1");
  EXPECT_EQ(run("anyof(true, string \"a\" \"b\")"), "UndeclaredCapability(Variables) @1:13");
  EXPECT_EQ(run("string \"a\" \"b\" {", {CapabilityKind::Variables}), "T:other Jz>?");

  // A capability declared in an enclosing block counts.
  state.emplace(compiler, "body \"x\" {");
  state->block_stack.push_back(Block::create(Word::Not));
  state->block_stack.back().capabilities.insert(Capability(CapabilityKind::Body));
  EXPECT_TRUE(state->parse_test());

  compiler.no_capability_check = true;
  EXPECT_EQ(run("body \"x\" {"), "T:other Jz>?");
  EXPECT_EQ(run("ihave \"x\""), "UndeclaredCapability(Ihave) @1:1");
  EXPECT_EQ(run("ihave \"x\" {", {CapabilityKind::Ihave}), "T:other Jz>?");
}

TEST_F(TestFrame, EvalIsNegatedInItsExpression) {
  ASSERT_EQ(run("eval \"1 == 2\" {", {CapabilityKind::Expressions}), "Eval:3 Jz>?");
  auto plain = std::get<Eval>(state->instructions[0]).expression;
  ASSERT_EQ(run("not eval \"1 == 2\" {", {CapabilityKind::Expressions}), "Eval:4 Jz>?");
  auto negated = std::get<Eval>(state->instructions[0]).expression;
  plain.push_back(UnaryOperator::Not);
  EXPECT_EQ(negated, plain);
  EXPECT_EQ(run("eval :is ", {CapabilityKind::Expressions}),
            "UnexpectedToken { expected: \"string\", found: \":is\" } @1:6");
}

TEST_F(TestFrame, EachTestStartsWithFreshArgumentsAndMarksItsMatchPosition) {
  // The second :is is no duplicate: each test has its own seen flags.
  EXPECT_EQ(run("allof(header :is \"a\" \"b\", header :is \"c\" \"d\") {"), "T:Header Jz>3 T:Header Jz>?");
  EXPECT_EQ(run("allof(header :is :is \"a\" \"b\")"), "DuplicatedParameter @1:18");
  // The test that sets match variables is found by its place in the list.
  EXPECT_EQ(run("anyof(true, header :matches \"a\" \"*\") {"), "T:True Jnz>3 T:Header Jz>?");
  EXPECT_EQ(state->block.match_test_positions, (std::vector<std::uint32_t>{2}));
  auto variable = state->resolve_match_variable_for_string(1);
  ASSERT_TRUE(variable.has_value());
  const auto& header = std::get<TestHeader>(*std::get<TestInstruction>(state->instructions[2]).test);
  EXPECT_EQ(header.match_type.match_variables, 2u);
}

}  // namespace
}  // namespace v1::sieve
