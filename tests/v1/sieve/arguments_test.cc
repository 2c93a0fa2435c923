#include <gtest/gtest.h>

#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"
#include "v1/sieve/modifier.h"

namespace v1::sieve {
namespace {

Value text(std::string t) { return Value{ConstantText{std::move(t)}}; }
Value integer(std::int64_t i) { return Value{ConstantNumber{Number{i}}}; }

class Arguments : public ::testing::Test {
 protected:
  CompilerState& on(std::string_view script) {
    state.emplace(compiler, script);
    return *state;
  }
  Compiler compiler = Compiler::create();
  std::optional<CompilerState> state;
};

TEST_F(Arguments, StringLists) {
  struct Case {
    std::string_view script;
    std::vector<Value> values;
    std::string_view error;
  };
  const Case cases[] = {
      {"\"a\"", {text("a")}, ""},
      {"\"12\"", {integer(12)}, ""},
      {"[\"a\",,\"b\",]", {text("a"), text("b")}, ""},
      {"[,\"a\"]", {text("a")}, ""},
      {"[\"a\" \"b\"]", {text("a"), text("b")}, ""},
      {"[\"1\"]", {integer(1)}, ""},
      {"[]", {}, "Expected token \"string or string list\" but found \"]\" at line 1, column 2."},
      {"[,]", {}, "Expected token \"string or string list\" but found \"]\" at line 1, column 3."},
      {"[1]", {}, "Expected token \"string or string list\" but found \"1\" at line 1, column 2."},
      {":is;", {}, "Expected token \"'[' or string\" but found \":is\" at line 1, column 1."},
      {"[\"a\"\n", {}, "Unexpected end of file at line 2, column 0."},
  };
  for (const auto& c : cases) {
    auto got = on(c.script).parse_strings();
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.script << ": " << got.error().to_string();
      EXPECT_EQ(*got, c.values) << c.script;
    } else {
      ASSERT_FALSE(got) << c.script;
      EXPECT_EQ(got.error().to_string(), c.error) << c.script;
    }
  }
  LocatedToken tag{Token::tag(Word::Is), 1, 1};
  EXPECT_EQ(on("").parse_strings_from(tag).error().error_type, ErrorType::unexpected_token("string", ":is"));
}

TEST_F(Arguments, SingleStringsAndConstants) {
  EXPECT_EQ(*on("[\"a\"]").parse_string_argument(), text("a"));
  EXPECT_EQ(on("[\"a\",\"b\"]").parse_string_argument().error().to_string(),
            "Expected token \"string\" but found \"[\" at line 1, column 1.");
  EXPECT_EQ(*on("\"x\"").parse_compiled_string(), Value{TextRef{0}});

  EXPECT_EQ(*on("\"12\"").parse_constant_string(), "12");
  EXPECT_EQ(*on("[\"x\"]").parse_constant_string(), "x");
  EXPECT_EQ(*on("[\"a\" \"b\"]").parse_constant_string(), "b");
  EXPECT_EQ(on("[]").parse_constant_string().error().error_type, ErrorType::unexpected_token("constant string", "]"));
  EXPECT_EQ(on("[\"a\",\"b\"]").parse_constant_string().error().error_type,
            ErrorType::unexpected_token("constant string", ","));

  EXPECT_EQ(*on("[,\"a\",,\"b\"]").parse_constant_strings(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(on("[]").parse_constant_strings().error().error_type, ErrorType::unexpected_token("constant string", "]"));
  EXPECT_EQ(on(";").parse_constant_strings().error().error_type,
            ErrorType::unexpected_token("'[' or constant string", ";"));
}

TEST_F(Arguments, NumbersAndVariableNames) {
  EXPECT_EQ(*on("65534;").parse_number(65535), 65534u);
  EXPECT_EQ(on("65535;").parse_number(65535).error().error_type,
            ErrorType::unexpected_token("number lower than 65535", "65535"));
  EXPECT_EQ(on("\"5\"").parse_number(65535).error().error_type, ErrorType::unexpected_token("number", "5"));
  EXPECT_EQ(on("18446744073709551615;").parse_number(UINT64_MAX).error().error_type.kind, ErrorKind::UnexpectedToken);

  CompilerState& s = on("");
  EXPECT_EQ(*s.parse_variable_name_from({Token::constant_text("Name"), 1, 1}, false), Variable{LocalVariable{0}});
  EXPECT_EQ(s.parse_variable_name_from({Token::variable_string("${x}"), 1, 4}, false).error(),
            CompileError::at(1, 4, ErrorType::of(ErrorKind::ExpectedConstantString)));
  EXPECT_EQ(s.parse_variable_name_from({Token::constant_text("env.x"), 2, 3}, false).error(),
            CompileError::at(2, 3, ErrorType::with_text(ErrorKind::InvalidNamespace, "env")));
}

TEST_F(Arguments, GrammarHelpers) {
  EXPECT_EQ(on("}").expect_token(Token::punctuation(TokenKind::Semicolon)).error().error_type,
            ErrorType::unexpected_token("';'", "}"));
  EXPECT_TRUE(on("\"2\"").expect_token(Token::constant_number(Number{2.0})));

  CompilerState& s = on(":flag \"x\" { stop; } keep;");
  ASSERT_TRUE(s.skip_command());
  EXPECT_EQ((*s.tokenizer.next_token())->token, Token::identifier(Word::Keep));
  EXPECT_EQ(on("x }").skip_command().error().error_type, ErrorType::unexpected_token("instruction", "}"));
  EXPECT_EQ(on("x {").skip_command().error().error_type.kind, ErrorKind::UnexpectedEOF);

  std::vector<Value> values;
  values.push_back(Value{Variable{LocalVariable{0xFFFF}}});
  values.push_back(Value{Variable{LocalVariable{2}}});
  values.push_back(Value{ValueList{Value{TextRef{0}}, Value{Variable{LocalVariable{0xFFFE}}}}});
  renumber_locals(values, 3);
  EXPECT_EQ(values[0], Value{Variable{LocalVariable{3}}});
  EXPECT_EQ(values[1], Value{Variable{LocalVariable{2}}});
  EXPECT_EQ(std::get<ValueList>(values[2].v)[1], Value{Variable{LocalVariable{4}}});
}

TEST_F(Arguments, RequireCapability) {
  std::vector<Capability> declared;
  CompilerState& s = on("");
  ASSERT_TRUE(s.require_capability(declared, Capability::parse("spamtestplus"), 1, 9));
  ASSERT_TRUE(s.require_capability(declared, Capability::parse("spamtest"), 1, 9));
  ASSERT_TRUE(s.require_capability(declared, Capability::parse("spamtestplus"), 1, 9));
  EXPECT_EQ(declared, (std::vector<Capability>{CapabilityKind::SpamTestPlus, CapabilityKind::SpamTest}));
  s.block_stack.push_back(std::move(s.block));
  s.block = Block::create(Word::If);
  EXPECT_TRUE(s.has_capability(Capability(CapabilityKind::SpamTest)));
  EXPECT_FALSE(s.has_capability(Capability(CapabilityKind::FileInto)));

  compiler.no_capability_check = true;
  compiler.disabled_capabilities.insert(Capability(CapabilityKind::Regex));
  compiler.disabled_capabilities.insert(Capability(CapabilityKind::ImapSieve));
  std::vector<Capability> unchecked;
  CompilerState& t = on("");
  ASSERT_TRUE(t.require_capability(unchecked, Capability::parse("fileinto"), 1, 1));
  ASSERT_TRUE(t.require_capability(unchecked, Capability::parse("ihave"), 1, 1));
  EXPECT_EQ(unchecked, (std::vector<Capability>{CapabilityKind::Ihave}));
  EXPECT_EQ(t.require_capability(unchecked, Capability::parse("imapsieve"), 3, 9).error(),
            CompileError::at(3, 9, ErrorType::with_capability(ErrorKind::UnsupportedCapability, CapabilityKind::ImapSieve)));
  EXPECT_EQ(t.require_capability(unchecked, Capability::parse("regex"), 1, 1).error().to_string(),
            "Capability 'regex' is not supported at line 1, column 1.");
}

TEST_F(Arguments, HeaderNameArguments) {
  CompilerState& s = on("");
  for (std::string name : {"Subject", "subject", "SUBJECT"})
    EXPECT_EQ(std::get<Value>(s.to_header_name(text(name))), (Value{HeaderName{0, {}}}));
  EXPECT_EQ(std::get<Value>(s.to_header_name(text("X-My-Header"))), (Value{HeaderName{std::nullopt, "X-My-Header"}}));
  for (std::string bad : {"", "a b", "a:b", "a\tb", "\xc3\xa9"}) {
    auto r = s.to_header_name(text(bad));
    ASSERT_TRUE(std::holds_alternative<std::uint32_t>(r)) << bad;
    EXPECT_EQ(s.strings.at(std::get<std::uint32_t>(r)), bad);
  }
  EXPECT_EQ(std::get<std::uint32_t>(s.to_header_name(Value{TextRef{99}})), 99u);
  Value var{Variable{LocalVariable{1}}};
  EXPECT_EQ(std::get<Value>(s.to_header_name(var)), var);
}

TEST(Address, Syntax) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"user@example.com", true},       {"user@example", false},         {"first.last@example", false},
      {"@example.com", false},          {"a-@example.com", false},       {"\"a\"@example.com", false},
      {"\"x@y\" <a@b.c>", true},        {"Name <a@b.c>", true},          {"<a@b.c", false},
      {"a@b.c>", false},                {"<<a@b.c>>", false},            {"<a@b.c> <d@e.f>", true},
      {"a@b.c@d.e", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_address(c.text), c.valid) << c.text;
}

TEST(Modifiers, OrderOfApplication) {
  using K = ModifierKind;
  struct Case {
    std::vector<K> written, stored;
  };
  const Case cases[] = {
      {{K::Length, K::Lower}, {K::Lower, K::Length}},
      {{K::Upper, K::Lower}, {K::Lower, K::Upper}},
      {{K::Replace, K::Upper}, {K::Replace, K::Upper}},
      {{K::Upper, K::Replace}, {K::Upper, K::Replace}},
      {{K::QuoteWildcard, K::QuoteRegex}, {K::QuoteRegex, K::QuoteWildcard}},
      {{K::Length, K::EncodeUrl, K::QuoteWildcard, K::QuoteRegex, K::UpperFirst, K::LowerFirst, K::Replace, K::Upper,
        K::Lower},
       {K::Lower, K::Replace, K::Upper, K::LowerFirst, K::UpperFirst, K::QuoteRegex, K::QuoteWildcard, K::EncodeUrl,
        K::Length}},
  };
  for (const auto& c : cases) {
    std::vector<Modifier> list;
    for (K k : c.written) list.push_back({k, {}});
    sort_modifiers(list);
    std::vector<K> got;
    for (const auto& m : list) got.push_back(m.kind);
    EXPECT_EQ(got, c.stored);
  }
}

TEST(Block, StartsEmpty) {
  Block b = Block::create(Word::While);
  EXPECT_EQ(b.kind, Word::While);
  EXPECT_TRUE(b.local_variables.empty());
  EXPECT_TRUE(b.capabilities.empty());
  EXPECT_FALSE(b.label.has_value());
  EXPECT_FALSE(b.require_position.has_value());
  EXPECT_EQ(b.last_block_start, UINT32_MAX);
  EXPECT_EQ(b.line_num, 0u);
  EXPECT_EQ(b.line_pos, 0u);
  EXPECT_EQ(b.match_variables, 0u);
}

}  // namespace
}  // namespace v1::sieve
