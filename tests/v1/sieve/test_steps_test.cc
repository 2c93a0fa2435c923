// Each test word's arguments: the record a test gives, and the errors of its
// tags and arguments with their places.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"
#include "v1/sieve/same_test.h"

namespace v1::sieve {
namespace {

using C = CapabilityKind;
// Inside a test body `Test` and `TestBody` name GoogleTest's own.
using SieveTest = v1::sieve::Test;
using BodyRecord = v1::sieve::TestBody;

std::string step_error_text(const CompileError& e) {
  return fmt::format("{} @{}:{}", debug_text(e.error_type), e.line_num, e.line_pos);
}

Value header_value(std::string_view name) { return Value{HeaderName::parse(name)}; }
Value number_value_of(std::int64_t n) { return Value{Number{n}}; }
MatchType match_of(MatchKind kind, RelationalMatch relational = RelationalMatch::Gt) {
  MatchType m;
  m.kind = kind;
  m.relational = relational;
  return m;
}
Comparator comparator_of(ComparatorKind kind) { return Comparator{kind, {}}; }

class TestSteps : public ::testing::Test {
 protected:
  CompilerState& on(std::string_view script, std::vector<CapabilityKind> declared) {
    state.emplace(compiler, script);
    for (CapabilityKind c : declared) state->block.capabilities.insert(Capability(c));
    return *state;
  }
  // The one test `script` compiles to.
  const SieveTest* parsed(std::string_view script, std::vector<CapabilityKind> declared) {
    auto result = on(script, std::move(declared)).parse_test();
    if (!result) {
      ADD_FAILURE() << script << ": " << step_error_text(result.error());
      return nullptr;
    }
    if (state->instructions.size() != 2) {
      ADD_FAILURE() << script << ": " << state->instructions.size() << " instructions";
      return nullptr;
    }
    return std::get<TestInstruction>(state->instructions[0]).test.get();
  }
  std::string error_of(std::string_view script, std::vector<CapabilityKind> declared) {
    auto result = on(script, std::move(declared)).parse_test();
    return result ? std::string("compiled") : step_error_text(result.error());
  }
  std::string rest() {
    auto next = state->tokenizer.next_token();
    if (!next) return "error";
    return *next ? to_text((*next)->token) : "end";
  }
  // A constant text as the compiled test holds it.
  Value text(std::string_view t) { return Value{TextRef{state->strings.intern(t)}}; }

  Compiler compiler = Compiler::create();
  std::optional<CompilerState> state;
};

TEST_F(TestSteps, RecordsOfTheHeaderAndAddressTests) {
  struct Case {
    std::string_view script;
    std::vector<CapabilityKind> declared;
    std::function<SieveTest()> expected;
  };
  const Case cases[] = {
      {"address \"from\" \"x\" {", {}, [&] { return TestAddress{{header_value("from")}, {text("x")}}; }},
      {"address \"to\" :domain \"x\" {", {},
       [&] { return TestAddress{{header_value("to")}, {text("x")}, AddressPart::Domain}; }},
      {"address :user :comparator \"I;OCTET\" \"to\" \"x\" {", {C::SubAddress},
       [&] {
         return TestAddress{{header_value("to")}, {text("x")}, AddressPart::User, {}, Comparator::other("I;OCTET")};
       }},
      {"address :index 1 :last \"received\" \"x\" {", {C::Index},
       [&] { return TestAddress{{header_value("received")}, {text("x")}, AddressPart::All, {}, {}, -1}; }},
      // The address test keeps a text that is no header name.
      {"address \"no name\" \"x\" {", {}, [&] { return TestAddress{{text("no name")}, {text("x")}}; }},
      {"address :mime :anychild \"from\" \"x\" {", {C::Mime},
       [&] { return TestAddress{{header_value("from")}, {text("x")}, AddressPart::All, {}, {}, {}, true}; }},
      {"header \"Subject\" :contains \"x\" {", {},
       [&] {
         return TestHeader{{}, {}, {}, match_of(MatchKind::Contains), {header_value("Subject")}, {text("x")}};
       }},
      {"header :index 2 :last \"Received\" \"x\" {", {C::Index},
       [&] { return TestHeader{-2, {}, {}, {}, {header_value("Received")}, {text("x")}}; }},
      {"header :last \"Received\" \"x\" {", {C::Index},
       [&] { return TestHeader{{}, {}, {}, {}, {header_value("Received")}, {text("x")}}; }},
      {"header :index 0 :comparator \"i;octet\" [\"A\", \"B\"] \"x\" {", {C::Index},
       [&] {
         return TestHeader{0, comparator_of(ComparatorKind::Octet), {}, {}, {header_value("A"), header_value("B")},
                           {text("x")}};
       }},
      {"header :mime :param [\"charset\"] :anychild \"Content-Type\" \"utf-8\" {", {C::Mime},
       [&] {
         return TestHeader{{}, {}, MimeOpts{MimeOptsKind::Param, {text("charset")}}, {},
                           {header_value("Content-Type")}, {text("utf-8")}, true};
       }},
      {"exists :mime \"From\" {", {C::Mime}, [&] { return TestExists{{header_value("From")}}; }},
      {"exists [\"From\", \"X-Y\"] {", {}, [&] { return TestExists{{header_value("From"), header_value("X-Y")}}; }},
      {"envelope [\"FROM\", \"from\", \"to\"] \"x\" {", {C::Envelope},
       [&] {
         return TestEnvelope{{}, {}, {}, AddressPart::All, {EnvelopeField::From, EnvelopeField::To}, {text("x")}};
       }},
      {"envelope [\"from\" \"to\"] :localpart \"x\" {", {C::Envelope},
       [&] {
         return TestEnvelope{{}, {}, {}, AddressPart::LocalPart, {EnvelopeField::From, EnvelopeField::To},
                             {text("x")}};
       }},
      {"envelope :zone \"+0100\" \"bytimeabsolute\" \"x\" {", {C::Envelope, C::EnvelopeDeliverBy},
       [&] { return TestEnvelope{3600, {}, {}, AddressPart::All, {EnvelopeField::ByTimeAbsolute}, {text("x")}}; }},
  };
  for (const auto& c : cases) {
    const SieveTest* test = parsed(c.script, c.declared);
    if (!test) continue;
    EXPECT_TRUE(test_support::same_test(*test, c.expected())) << c.script;
    EXPECT_EQ(rest(), "{") << c.script;
  }
}

TEST_F(TestSteps, RecordsOfTheOtherMatchingTests) {
  struct Case {
    std::string_view script;
    std::vector<CapabilityKind> declared;
    std::function<SieveTest()> expected;
  };
  const Case cases[] = {
      {"body \"x\" {", {C::Body}, [&] { return BodyRecord{{text("x")}}; }},
      {"body :content [\"text\", \"image\"] :contains \"x\" {", {C::Body},
       [&] {
         return BodyRecord{{text("x")}, BodyTransform::Content, {text("text"), text("image")},
                         match_of(MatchKind::Contains)};
       }},
      {"body :subject :raw \"x\" {", {C::Body},
       [&] { return BodyRecord{{text("x")}, BodyTransform::Raw, {}, {}, {}, true}; }},
      {"convert \"image/tiff\" \"image/jpeg\" [\"pix-x=320\", \"pix-y=240\"] {", {C::Convert},
       [&] { return TestConvert{text("image/tiff"), text("image/jpeg"), {text("pix-x=320"), text("pix-y=240")}}; }},
      {"convert [\"a\"] \"b\" \"c\" {", {C::Convert}, [&] { return TestConvert{text("a"), text("b"), {text("c")}}; }},
      // "2024" comes from the tokenizer as a number.
      {"currentdate \"YEAR\" \"2024\" {", {C::Date},
       [&] { return TestCurrentDate{DatePart::Year, {number_value_of(2024)}}; }},
      {"currentdate :zone \"-0800\" \"hour\" :value \"ge\" \"1\" {", {C::Date, C::Relational},
       [&] {
         return TestCurrentDate{DatePart::Hour, {number_value_of(1)}, match_of(MatchKind::Value, RelationalMatch::Ge),
                                {}, -28800};
       }},
      {"date :zone \"+0100\" \"date\" \"date\" \"2024-01-01\" {", {C::Date},
       [&] {
         return TestDate{header_value("date"), DatePart::Date, {text("2024-01-01")}, {}, {}, DateZone::Time, 3600};
       }},
      {"date \"received\" :index 2 :last \"iso8601\" :originalzone \"x\" {", {C::Date, C::Index},
       [&] {
         return TestDate{header_value("received"), DatePart::Iso8601, {text("x")}, {}, {}, DateZone::Original, 0, -2};
       }},
      {"string [\"a\", \"b\"] \"c\" {", {C::Variables},
       [&] { return TestString{{}, {}, {text("a"), text("b")}, {text("c")}}; }},
      {"string :list \"a\" :comparator \"i;ascii-numeric\" \"b\" {", {C::Variables, C::ExtLists},
       [&] {
         return TestString{match_of(MatchKind::List), comparator_of(ComparatorKind::AsciiNumeric), {text("a")},
                           {text("b")}};
       }},
      {"environment \"Location\" \"MS\" {", {C::Environment},
       [&] { return TestEnvironment{{}, {}, {Value{Variable{EnvironmentVariable{"location"}}}}, {text("MS")}}; }},
      {"environment \"name\" :contains \"x\" {", {C::Environment},
       [&] {
         return TestEnvironment{match_of(MatchKind::Contains), {}, {Value{Variable{EnvironmentVariable{"name"}}}},
                                {text("x")}};
       }},
      {"environment \"123\" \"x\" {", {C::Environment},
       [&] { return TestEnvironment{{}, {}, {Value{Variable{EnvironmentVariable{"123"}}}}, {text("x")}}; }},
      {"metadata \"INBOX\" :contains \"/private/comment\" \"x\" {", {C::MboxMetadata},
       [&] {
         return TestMetadata{text("INBOX"), text("/private/comment"), {}, match_of(MatchKind::Contains), {text("x")}};
       }},
      {"servermetadata :comparator \"i;octet\" \"/a\" \"x\" {", {C::ServerMetadata},
       [&] { return TestMetadata{{}, text("/a"), comparator_of(ComparatorKind::Octet), {}, {text("x")}}; }},
      {"notify_method_capability \"mailto:a@b\" :comparator \"x\" \"online\" \"yes\" {", {C::Enotify},
       [&] {
         return TestNotifyMethodCapability{text("mailto:a@b"), text("online"), Comparator::other("x"), {},
                                           {text("yes")}};
       }},
      {"spamtest :percent :value \"gt\" :comparator \"i;ascii-numeric\" \"50\" {",
       {C::SpamTest, C::SpamTestPlus, C::Relational},
       [&] {
         return TestSpamTest{number_value_of(50), comparator_of(ComparatorKind::AsciiNumeric),
                             match_of(MatchKind::Value, RelationalMatch::Gt), true};
       }},
      {"virustest \"3\" {", {C::VirusTest}, [&] { return TestVirusTest{number_value_of(3)}; }},
      {"hasflag \"seen\" {", {C::Imap4Flags}, [&] { return TestHasFlag{{}, {}, {}, {text("seen")}}; }},
  };
  for (const auto& c : cases) {
    const SieveTest* test = parsed(c.script, c.declared);
    if (!test) continue;
    EXPECT_TRUE(test_support::same_test(*test, c.expected())) << c.script;
    EXPECT_EQ(rest(), "{") << c.script;
  }
}

TEST_F(TestSteps, RecordsOfTheTestsWithoutKeys) {
  struct Case {
    std::string_view script;
    std::vector<CapabilityKind> declared;
    std::function<SieveTest()> expected;
  };
  const Case cases[] = {
      {"size :over 100K {", {}, [&] { return TestSize{true, 102400}; }},
      {"size :under 1M {", {}, [&] { return TestSize{false, 1048576}; }},
      {"duplicate {", {C::Duplicate}, [&] { return TestDuplicate{}; }},
      {"duplicate :seconds 3600 :last :handle \"h\" {", {C::Duplicate},
       [&] { return TestDuplicate{3600, DupMatch::Default, {}, text("h"), true}; }},
      {"duplicate :header \"Message-ID\" {", {C::Duplicate},
       [&] { return TestDuplicate{{}, DupMatch::Header, header_value("Message-ID")}; }},
      {"duplicate :uniqueid [\"abc\"] {", {C::Duplicate},
       [&] { return TestDuplicate{{}, DupMatch::UniqueId, text("abc")}; }},
      {"ihave [\"x-unknown\", \"comparator-i;octet\", \"fileinto\", \"fileinto\"] {", {C::Ihave},
       [&] {
         return TestIhave{{Capability::other("x-unknown"),
                           Capability::of_comparator(comparator_of(ComparatorKind::Octet)), Capability(C::FileInto),
                           Capability(C::FileInto)}};
       }},
      {"mailboxexists [\"INBOX\", \"Sent\"] {", {C::Mailbox},
       [&] { return TestMailboxExists{{text("INBOX"), text("Sent")}}; }},
      {"mailboxidexists \"id1\" {", {C::MailboxId}, [&] { return TestMailboxIdExists{{text("id1")}}; }},
      {"metadataexists [\"INBOX\"] [\"/a\", \"/b\"] {", {C::MboxMetadata},
       [&] { return TestMetadataExists{text("INBOX"), {text("/a"), text("/b")}}; }},
      {"servermetadataexists \"/a\" {", {C::ServerMetadata}, [&] { return TestMetadataExists{{}, {text("/a")}}; }},
      {"specialuse_exists \"\\\\Junk\" {", {C::SpecialUse},
       [&] { return TestSpecialUseExists{{}, {text("\\Junk")}}; }},
      {"specialuse_exists \"INBOX\" [\"\\\\Junk\", \"\\\\Trash\"] {", {C::SpecialUse},
       [&] { return TestSpecialUseExists{text("INBOX"), {text("\\Junk"), text("\\Trash")}}; }},
      {"specialuse_exists [\"INBOX\"] \"\\\\Junk\" {", {C::SpecialUse},
       [&] { return TestSpecialUseExists{text("INBOX"), {text("\\Junk")}}; }},
      {"valid_notify_method [\"mailto:a@b\", \"\"] {", {C::Enotify},
       [&] { return TestValidNotifyMethod{{text("mailto:a@b"), text("")}}; }},
      {"valid_ext_list \"list1\" {", {C::ExtLists}, [&] { return TestValidExtList{{text("list1")}}; }},
  };
  for (const auto& c : cases) {
    const SieveTest* test = parsed(c.script, c.declared);
    if (!test) continue;
    EXPECT_TRUE(test_support::same_test(*test, c.expected())) << c.script;
    EXPECT_EQ(rest(), "{") << c.script;
  }
}

TEST_F(TestSteps, TestsLeaveWhatFollowsTheirLastArgument) {
  // A tag after the last argument is the caller's next token.
  const std::pair<std::string_view, std::vector<CapabilityKind>> cases[] = {
      {"duplicate :mime ", {C::Duplicate}},
      {"exists \"From\" :mime ", {}},
      {"hasflag \"x\" :mime ", {C::Imap4Flags}},
      {"metadata \"a\" \"b\" \"c\" :mime ", {C::MboxMetadata}},
      {"header \"a\" \"b\" :mime ", {}},
  };
  for (const auto& [script, declared] : cases) {
    EXPECT_NE(parsed(script, declared), nullptr);
    EXPECT_EQ(rest(), ":mime") << script;
  }
}

TEST_F(TestSteps, HasflagNamesItsVariables) {
  const SieveTest* test = parsed("hasflag [\"myflags\", \"t.other\"] \"seen\" {", {C::Imap4Flags});
  ASSERT_NE(test, nullptr);
  auto local = state->find_local_variable("myflags");
  ASSERT_TRUE(local.has_value());
  TestHasFlag expected{{}, {}, {LocalVariable{*local}, GlobalVariable{"other"}}, {text("seen")}};
  EXPECT_TRUE(std::get<TestHasFlag>(*test) == expected);

  // Under :local inside a block the name gets a placeholder slot.
  state.emplace(compiler, "hasflag :local :local \"v\" \"x\" {");
  state->block.capabilities.insert(Capability(C::Imap4Flags));
  state->block_stack.push_back(Block::create(Word::Not));
  ASSERT_TRUE(state->parse_test());
  const auto& flags = std::get<TestHasFlag>(*std::get<TestInstruction>(state->instructions[0]).test);
  EXPECT_EQ(flags.variable_list, (std::vector<Variable>{LocalVariable{0xFFFF}}));
}

TEST_F(TestSteps, ArgumentErrorsAndTheirPlaces) {
  struct Case {
    std::string_view script;
    std::vector<CapabilityKind> declared;
    std::string_view error;
  };
  const Case cases[] = {
      {"address :all :all \"from\" \"x\"", {}, "DuplicatedParameter @1:14"},
      {"address :user \"to\" \"x\"", {}, "UndeclaredCapability(SubAddress) @1:9"},
      {"address :anychild \"from\" \"x\" {", {C::Mime}, "MissingTag(\":mime\") @1:30"},
      {"address :anychild \"from\" \"x\"", {C::Mime}, "UnexpectedEOF @1:28"},
      {"address \"from\"", {}, "UnexpectedEOF @1:14"},
      {"address :index 65535 \"from\" \"x\"", {C::Index},
       "UnexpectedToken { expected: \"number lower than 65535\", found: \"65535\" } @1:16"},
      {"body :raw :text \"x\"", {C::Body}, "DuplicatedParameter @1:11"},
      {"body :list \"x\"", {C::Body}, "UnexpectedToken { expected: \"string\", found: \":list\" } @1:6"},
      {"body :regex \"x\"", {C::Body}, "UndeclaredCapability(Regex) @1:6"},
      {"convert :is \"a\" \"b\" \"c\"", {C::Convert}, "UnexpectedToken { expected: \"string\", found: \":is\" } @1:9"},
      {"currentdate \"week\" \"x\"", {C::Date},
       "UnexpectedToken { expected: \"valid date part\", found: \"week\" } @1:13"},
      {"currentdate \"Year \" \"x\"", {C::Date},
       "UnexpectedToken { expected: \"valid date part\", found: \"Year \" } @1:13"},
      {"currentdate :index 1 \"year\" \"2024\"", {C::Date, C::Index},
       "UnexpectedToken { expected: \"valid date part\", found: \":index\" } @1:13"},
      {"date :zone \"+0100\" :originalzone \"date\" \"year\" \"x\"", {C::Date}, "DuplicatedParameter @1:20"},
      {"date \"x y\" \"year\" \"2024\"", {C::Date}, "InvalidHeaderName @1:12"},
      {"date :zone \"+1401\" \"date\" \"year\" \"x\"", {C::Date},
       "UnexpectedToken { expected: \"invalid timezone\", found: \"+1401\" } @1:12"},
      {"duplicate :header \"Message-ID\" :uniqueid \"x\"", {C::Duplicate}, "DuplicatedParameter @1:32"},
      {"duplicate :header \"Bad Name\" {", {C::Duplicate}, "InvalidHeaderName @1:30"},
      {"envelope [] \"x\"", {C::Envelope}, "UnexpectedToken { expected: \"constant string\", found: \"]\" } @1:11"},
      {"envelope \"orcpt\" \"x\"", {C::Envelope}, "UndeclaredCapability(EnvelopeDsn) @1:10"},
      {"envelope [\"to\", \"bymode\"] \"x\"", {C::Envelope}, "UndeclaredCapability(EnvelopeDeliverBy) @1:10"},
      {"envelope \"Sender\" \"x\"", {C::Envelope}, "InvalidEnvelope(\"sender\") @1:10"},
      {"envelope \"${name}\" \"x\"", {C::Envelope},
       "UnexpectedToken { expected: \"constant string\", found: \"${name}\" } @1:10"},
      {"envelope :user :detail \"to\" \"x\"", {C::Envelope, C::SubAddress}, "DuplicatedParameter @1:16"},
      {"envelope :zone \"+0100\" \"from\" \"x\"", {C::Envelope}, "UndeclaredCapability(EnvelopeDeliverBy) @1:10"},
      {"environment \"${var}\" \"x\"", {C::Environment},
       "UnexpectedToken { expected: \"environment variable\", found: \"${var}\" } @1:13"},
      {"environment :list \"name\" \"x\"", {C::Environment},
       "UnexpectedToken { expected: \"environment variable\", found: \":list\" } @1:13"},
      {"environment \"name\"", {C::Environment}, "UnexpectedEOF @1:18"},
      {"exists :anychild \"From\" {", {C::Mime}, "MissingTag(\":mime\") @1:25"},
      {"exists :mime \"X\"", {}, "UndeclaredCapability(Mime) @1:8"},
      {"hasflag [\"a\", \"12\"] \"seen\"", {C::Imap4Flags}, "ExpectedConstantString @1:21"},
      {"hasflag \"foo.bar\" \"seen\"", {C::Imap4Flags}, "InvalidNamespace(\"foo\") @1:19"},
      {"hasflag :is :contains \"x\"", {C::Imap4Flags}, "DuplicatedParameter @1:13"},
      {"hasflag :list \"x\"", {C::Imap4Flags}, "UnexpectedToken { expected: \"string\", found: \":list\" } @1:9"},
      {"header :type :subtype \"a\" \"b\"", {C::Mime}, "DuplicatedParameter @1:14"},
      {"header :type \"Content-Type\" \"text\" {", {C::Mime}, "MissingTag(\":mime\") @1:36"},
      {"header :type \"Content-Type\" \"text\"", {C::Mime}, "UnexpectedEOF @1:34"},
      {"header \"Sub:ject\" \"x\"", {}, "InvalidHeaderName @1:19"},
      {"header :is :contains \"a\" \"b\"", {}, "DuplicatedParameter @1:12"},
      {"header :comparator \"a\" :comparator \"b\" \"c\" \"d\"", {}, "DuplicatedParameter @1:24"},
      {"metadata \"INBOX\" :list \"a\" \"x\"", {C::MboxMetadata},
       "UnexpectedToken { expected: \"string\", found: \":list\" } @1:18"},
      {"metadata \"INBOX\"", {C::MboxMetadata}, "UnexpectedEOF @1:16"},
      {"size 100 ", {}, "UnexpectedToken { expected: \"':over' or ':under'\", found: \"100\" } @1:6"},
      {"size :over \"100\"", {}, "UnexpectedToken { expected: \"number\", found: \"100\" } @1:12"},
      {"size :over :under ", {}, "UnexpectedToken { expected: \"number\", found: \":under\" } @1:12"},
      {"size :over ", {}, "UnexpectedEOF @1:11"},
      {"spamtest :percent \"1\"", {C::SpamTest}, "UndeclaredCapability(SpamTestPlus) @1:10"},
      {"spamtest :percent :percent \"1\"", {C::SpamTest, C::SpamTestPlus}, "DuplicatedParameter @1:19"},
      {"virustest :percent \"1\"", {C::VirusTest},
       "UnexpectedToken { expected: \"string\", found: \":percent\" } @1:11"},
      {"specialuse_exists [\"a\", \"b\"] \"c\"", {C::SpecialUse},
       "UnexpectedToken { expected: \"string\", found: \"c\" } @1:30"},
      {"string \"a\"", {C::Variables}, "UnexpectedEOF @1:10"},
      {"string :list \"a\" \"b\"", {C::Variables}, "UndeclaredCapability(ExtLists) @1:8"},
      {"valid_ext_list :is \"a\"", {C::ExtLists},
       "UnexpectedToken { expected: \"'[' or string\", found: \":is\" } @1:16"},
      {"ihave \"${x}\"", {C::Ihave}, "UnexpectedToken { expected: \"'[' or constant string\", found: \"${x}\" } @1:7"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.script, c.declared), c.error) << c.script;
}

TEST_F(TestSteps, WaivedChecksAcceptUndeclaredTags) {
  compiler.no_capability_check = true;
  const std::string_view scripts[] = {
      "header :regex \"Subject\" \"a+\" {",
      "address :user :index 1 :mime :anychild \"to\" \"x\" {",
      "envelope :zone \"+0100\" \"orcpt\" \"x\" {",
      "spamtest :percent \"1\" {",
  };
  for (std::string_view script : scripts) EXPECT_TRUE(parsed(script, {}) != nullptr) << script;
}

}  // namespace
}  // namespace v1::sieve
