#include <gtest/gtest.h>

#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

std::string render(const CompilerState& s, const Value& v);

struct Renderer {
  const CompilerState& s;
  std::string operator()(const TextRef& t) const { return "'" + std::string(s.strings.at(t.index)) + "'"; }
  std::string operator()(const Number& n) const { return (n.is_float() ? "f" : "i") + to_text(n); }
  std::string operator()(const Variable& var) const {
    if (auto* l = std::get_if<LocalVariable>(&var)) return "local" + std::to_string(l->index);
    if (auto* m = std::get_if<MatchVariable>(&var)) return "match" + std::to_string(m->number);
    if (auto* g = std::get_if<GlobalVariable>(&var)) return "global:" + g->name;
    if (auto* e = std::get_if<EnvironmentVariable>(&var)) return "env:" + e->name;
    return "var";
  }
  std::string operator()(const ValueList& list) const {
    std::string out = "[";
    for (const auto& item : list) out += (out.size() > 1 ? " " : "") + render(s, item);
    return out + "]";
  }
  template <class T>
  std::string operator()(const T&) const {
    return "?";
  }
};

// A compact rendering of parsed strings: texts in quotes, numbers bare,
// variables by kind.
std::string render(const CompilerState& s, const Value& v) { return std::visit(Renderer{s}, v.v); }

class StringParser : public ::testing::Test {
 protected:
  Compiler compiler = Compiler::create();
  CompilerState state{compiler, ""};

  std::string parse(std::string_view bytes) {
    auto v = state.parse_string(bytes);
    if (!v) return "error:" + message(v.error());
    return render(state, *v);
  }

  // An `if` block whose test uses :matches, as the grammar leaves it.
  void open_matches_block() {
    TestString test;
    test.match_type.kind = MatchKind::Matches;
    state.block.match_test_positions.push_back(static_cast<std::uint32_t>(state.instructions.size()));
    state.instructions.push_back(TestInstruction{std::make_unique<v1::sieve::Test>(std::move(test))});
    state.block_stack.push_back(std::move(state.block));
    state.block = Block::create(Word::If);
  }
};

TEST_F(StringParser, PiecesAndEncodedCharacters) {
  state.block.local_variables.emplace("x", 0);
  state.block.local_variables.emplace("a", 1);
  state.block.local_variables.emplace("b", 2);
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"${hex:41 42}", "'AB'"},
      {"${HEX:41}", "'A'"},
      {"${hex:4}", "'\x04'"},
      {"${hex:141}", "'${hex:141}'"},
      {"${hex:4G}", "'${hex:4G}'"},
      {"${hex:41 100}", "'${hex:41 100}'"},
      {"${hex:}", "'${hex:}'"},
      {"${unicode:263a}", "'\xE2\x98\xBA'"},
      {"${unicode: }", "'${unicode: }'"},
      {"${unicode:41", "'${unicode:41'"},
      {"12", "i12"},
      {"1.5", "f1.5"},
      {"012", "'012'"},
      {"1.50", "'1.50'"},
      {"1.", "'1.'"},
      {".5", "'.5'"},
      {"-3", "'-3'"},
      {"%{x}", "'%{x}'"},
      {"${}", "'${}'"},
      {"${a b}", "'${a b}'"},
      {"${foo", "'${foo'"},
      {"${undeclared}", "''"},
      {"x${foo.bar}y", "['x' '${foo.bar}y']"},
      {"a${x}b", "['a' local0 'b']"},
      {"${a}1${b}", "[local1 i1 local2]"},
      {"${hex:24}{x}", "local0"},
      {"7${hex:24}{x}", "['7' local0]"},
      {"7${x}", "[i7 local0]"},
      {"${env.Name}", "env:name"},
      {"\xff${x}", "['\xEF\xBF\xBD' local0]"},
      {"${62}", "''"},
      {"${unicode:d800}", "error:Invalid Unicode sequence d800"},
      {"${unicode:110000}", "error:Invalid Unicode sequence 110000"},
      {"${63}", "error:Match variable 63 out of range"},
      {"${99999999999999999999}", "error:Invalid number \"99999999999999999999\""},
      {"${header.x[abc]}", "error:Invalid expression x[abc]"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.in), c.out) << c.in;
}

TEST_F(StringParser, MatchVariablesFollowTheMatchingTests) {
  EXPECT_EQ(parse("a${1}b"), "['a' 'b']");
  open_matches_block();
  EXPECT_EQ(parse("a${1}b"), "['a' match1 'b']");
  EXPECT_EQ(parse("${01}"), "match1");
  auto& test = std::get<TestString>(*std::get<TestInstruction>(state.instructions[0]).test);
  EXPECT_EQ(test.match_type.match_variables, 0b10u);
  EXPECT_EQ(state.block_stack.back().match_variables, 0b10u);
  EXPECT_EQ(state.match_variables, 2u);
}

TEST_F(StringParser, VariableReferences) {
  state.global_variables.insert("counter");
  struct Case {
    std::string_view name;
    bool dot;
    std::variant<Variable, ErrorType, std::monostate> expected;
  };
  HeaderVariable subject{{HeaderName::parse("Subject")}, {}, -1, -1};
  HeaderVariable any{{}, {}, 0, 0};
  HeaderVariable to_cc{{HeaderName::parse("to"), HeaderName::parse("cc")}, {}, -1, 0};
  to_cc.part.kind = HeaderPartKind::Address;
  HeaderVariable received{{HeaderName::parse("received")}, {}, 2, -1};
  received.part.kind = HeaderPartKind::Received;
  received.part.received = {ReceivedKind::From, ReceivedSelector::Ip};
  HeaderVariable x0{{HeaderName::parse("x")}, {}, 1, -1};
  HeaderVariable user{{HeaderName::parse("from")}, {}, -1, -1};
  user.part.kind = HeaderPartKind::Address;
  user.part.address = AddressPart::User;
  auto invalid = [](ErrorKind k, std::string t) { return ErrorType::with_text(k, std::move(t)); };
  const Case cases[] = {
      {"Counter", false, Variable{GlobalVariable{"Counter"}}},
      {"global.Counter", true, Variable{GlobalVariable{"counter"}}},
      {"t.x", true, Variable{GlobalVariable{"x"}}},
      {"nothing", false, std::monostate{}},
      {"global.", true, invalid(ErrorKind::InvalidNamespace, "global.")},
      {"foo.bar", true, invalid(ErrorKind::InvalidNamespace, "foo.bar")},
      {"envelope.by_mode", true, Variable{EnvelopeField::ByMode}},
      {"envelope.bymode", true, invalid(ErrorKind::InvalidEnvelope, "bymode")},
      {"body.TO_TEXT", true, Variable{MessagePart{MessagePartKind::BodyText, 1}}},
      {"part.html", true, invalid(ErrorKind::InvalidNamespace, "html")},
      {"header.subject", true, Variable{subject}},
      {"header.*", true, Variable{any}},
      {"header.to:cc.addr[*]", true, Variable{to_cc}},
      {"header.received[2].rcvd.from.ip", true, Variable{received}},
      {"header.x[0]", true, Variable{x0}},
      {"header.x:", true, Variable{HeaderVariable{{HeaderName::parse("x")}, {}, -1, -1}}},
      {"header.from.addr.addr.user", true, Variable{user}},
      {"header.from.addr.user", true, invalid(ErrorKind::InvalidExpression, "from.addr.user")},
      {"header.:x", true, invalid(ErrorKind::InvalidExpression, ":x")},
      {"header.", true, invalid(ErrorKind::InvalidNamespace, "header.")},
  };
  for (const auto& c : cases) {
    auto got = state.resolve_variable(c.name, c.dot);
    if (auto* v = std::get_if<Variable>(&c.expected)) {
      ASSERT_TRUE(got.has_value()) << c.name << ": " << message(got.error());
      ASSERT_TRUE(got->has_value()) << c.name;
      EXPECT_EQ(**got, *v) << c.name;
    } else if (auto* e = std::get_if<ErrorType>(&c.expected)) {
      ASSERT_FALSE(got.has_value()) << c.name;
      EXPECT_EQ(got.error(), *e) << c.name;
    } else {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_FALSE(got->has_value()) << c.name;
    }
  }
}

TEST_F(StringParser, AssignableNames) {
  EXPECT_EQ(*state.parse_assignable_variable("GLOBAL.X", false), Variable{GlobalVariable{"x"}});
  EXPECT_EQ(*state.parse_assignable_variable("global.", false), Variable{GlobalVariable{""}});
  EXPECT_EQ(*state.parse_assignable_variable("envelope.bymode", false), Variable{EnvelopeField::ByMode});
  for (auto [name, ns] : {std::pair{"envelope.by_mode", "envelope"}, {"env.x", "env"}, {"header.x", "header"},
                          {".x", ""}})
    EXPECT_EQ(state.parse_assignable_variable(name, false).error(),
              ErrorType::with_text(ErrorKind::InvalidNamespace, ns));

  // Declared lower-cased in the outermost block, so found from any block.
  state.block_stack.push_back(std::move(state.block));
  state.block = Block::create(Word::If);
  EXPECT_EQ(*state.parse_assignable_variable("Count", false), Variable{LocalVariable{0}});
  state.block = Block::create(Word::Else);
  EXPECT_EQ(*state.resolve_variable("count", false), Variable{LocalVariable{0}});
  EXPECT_EQ(*state.parse_assignable_variable("p1", true), Variable{LocalVariable{65535}});
  EXPECT_EQ(*state.parse_assignable_variable("p2", true), Variable{LocalVariable{65534}});
  EXPECT_EQ(*state.parse_assignable_variable("next", false), Variable{LocalVariable{1}});
}

}  // namespace
}  // namespace v1::sieve
