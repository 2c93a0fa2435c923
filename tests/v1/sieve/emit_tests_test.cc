// Tests compiled from source and written out: the code, value records, string
// pool and header-name table of each, byte for byte as the program layout
// gives them.
#include <gtest/gtest.h>

#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"
#include "v1/sieve/emitter.h"

namespace v1::sieve {
namespace {

// Little-endian byte strings written out field by field.
struct TestBytes {
  std::vector<std::uint8_t> b;
  TestBytes& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  TestBytes& le(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  TestBytes& u32(std::uint32_t v) { return le(v, 4); }
  TestBytes& u64(std::uint64_t v) { return le(v, 8); }
  TestBytes& run(std::uint32_t first, std::uint32_t count) { return u32(first).u32(count); }
  TestBytes& record(std::uint8_t tag, std::uint8_t aux, std::uint16_t half, std::uint32_t word, std::uint64_t l) {
    return u8(tag).u8(aux).le(half, 2).u32(word).u64(l);
  }
  TestBytes& text(std::string_view t) {
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
};

struct EmittedTestCase {
  std::string_view script;
  std::vector<CapabilityKind> declared;
  TestBytes code;
  TestBytes values;
  std::string_view strings;
  TestBytes header_names;
};

// The cases, each a test as an `if` would carry it, ending in the Jz the
// caller aims (here past the end of the code).
std::vector<EmittedTestCase> emitted_test_cases() {
  std::vector<EmittedTestCase> cases;
  {
    EmittedTestCase c{"anyof(size :over 100K, not exists \"X-Tarnwick\") {", {}, {}, {}, "X-Tarnwick", {}};
    c.code.u8(0x0D).u8(1).u64(102400).u8(0);  // 0: size
    c.code.u8(0x26).u32(27);                  // 11: jnz past the group
    c.code.u8(0x0B).run(0, 1).u8(0).u8(1);    // 16: exists, negated
    c.code.u8(0x25).u32(32);                  // 27: jz to the end
    c.values.record(14, 0, 0, 0, 0);
    c.header_names.u32(1).u8(0xFF).u32(0).u32(10);
    cases.push_back(std::move(c));
  }
  {
    // From is known header 1; the comparator name is no program text.
    EmittedTestCase c{"address :domain :index 2 :last :comparator \"i;octet\" \"From\" \"example.com\" {",
                      {CapabilityKind::Index}, {}, {}, "example.com", {}};
    c.code.u8(0x09).run(0, 1).run(1, 1).u8(1).u8(0).u64(0).u8(1).u8(1).u32(0xFFFFFFFE).u8(0).u8(0);
    c.code.u8(0x25).u32(40);
    c.values.record(14, 0, 0, 0, 0).record(1, 0, 0, 0, 11);
    c.header_names.u32(1).u8(1);
    cases.push_back(std::move(c));
  }
  {
    // The content types are encoded before the keys.
    EmittedTestCase c{"body :content \"text\" :contains \"x\" {", {CapabilityKind::Body}, {}, {}, "textx", {}};
    c.code.u8(0x0F).run(1, 1).u8(1).run(0, 1).u8(1).u64(0).u8(2).u8(0).u8(0);
    c.code.u8(0x25).u32(35);
    c.values.record(1, 0, 0, 0, 4).record(1, 0, 0, 4, 1);
    cases.push_back(std::move(c));
  }
  {
    // The identifier's text is stored before the handle's.
    EmittedTestCase c{"duplicate :handle \"h\" :uniqueid \"id\" :seconds 60 {", {CapabilityKind::Duplicate}, {}, {},
                      "idh", {}};
    c.code.u8(0x14).record(1, 0, 0, 2, 1).u8(1).record(1, 0, 0, 0, 2).u8(1).u64(60).u8(0).u8(0);
    c.code.u8(0x25).u32(50);
    cases.push_back(std::move(c));
  }
  {
    EmittedTestCase c{"currentdate :zone \"+0530\" :value \"ge\" \"hour\" \"12\" {",
                      {CapabilityKind::Date, CapabilityKind::Relational}, {}, {}, "", {}};
    c.code.u8(0x13).u8(1).u64(19800).u8(4).u64(1).u8(2).u8(5).run(0, 1).u8(0);
    c.code.u8(0x25).u32(35);
    c.values.record(2, 0, 0, 0, 12);
    cases.push_back(std::move(c));
  }
  {
    // The envelope parts are records of their own, ahead of the keys.
    EmittedTestCase c{"envelope :localpart [\"to\", \"from\"] \"a\" {", {CapabilityKind::Envelope}, {}, {}, "a", {}};
    c.code.u8(0x0A).run(0, 2).run(2, 1).u8(0).u8(0).u64(0).u8(2).u8(0).u64(0).u8(0);
    c.code.u8(0x25).u32(43);
    c.values.record(32, 1, 0, 0, 0).record(32, 0, 0, 0, 0).record(1, 0, 0, 0, 1);
    cases.push_back(std::move(c));
  }
  {
    // An unknown test keeps its name and place; ihave its capabilities.
    EmittedTestCase c{"anyof(ihave \"fileinto\", foo) {", {CapabilityKind::Ihave}, {}, {}, "foo", {}};
    c.code.u8(0x1A).run(0, 1).u8(0);                 // 0: ihave
    c.code.u8(0x26).u32(32);                         // 10: jnz past the group
    c.code.u8(0x0E).u32(0).u32(3).u32(1).u32(25);    // 15: foo at line 1, column 25
    c.code.u8(0x25).u32(37);                         // 32
    c.values.record(31, 3, 0, 0, 0);
    cases.push_back(std::move(c));
  }
  {
    EmittedTestCase c{"metadata :is \"INBOX\" \"/a\" \"k\" {", {CapabilityKind::MboxMetadata}, {}, {}, "INBOX/ak", {}};
    c.code.u8(0x1D).u8(0).u64(0).u8(2).u8(1).record(1, 0, 0, 0, 5).record(1, 0, 0, 5, 2).run(0, 1).u8(0);
    c.code.u8(0x25).u32(58);
    c.values.record(1, 0, 0, 7, 1);
    cases.push_back(std::move(c));
  }
  {
    // The variable list holds the variables' records.
    EmittedTestCase c{"not hasflag :comparator \"i;octet\" \"myvar\" \"\\\\Seen\" {", {CapabilityKind::Imap4Flags},
                      {}, {}, "\\Seen", {}};
    c.code.u8(0x1B).u8(1).u8(0).u64(0).run(0, 1).run(1, 1).u8(1);
    c.code.u8(0x25).u32(33);
    c.values.record(4, 0, 0, 0, 0).record(1, 0, 0, 0, 5);
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(EmittedTests, SectionsWrittenFromTheLayout) {
  Compiler compiler = Compiler::create();
  for (const EmittedTestCase& c : emitted_test_cases()) {
    CompilerState state(compiler, c.script);
    for (CapabilityKind k : c.declared) state.block.capabilities.insert(Capability(k));
    auto parsed = state.parse_test();
    ASSERT_TRUE(parsed) << c.script << ": " << parsed.error().to_string();
    std::get<Jz>(state.instructions.back()).target = static_cast<std::uint32_t>(state.instructions.size());
    Sieve program = emit_program(state.instructions, state.strings.texts(), 0, 0);
    EXPECT_EQ(program.code, c.code.b) << c.script;
    EXPECT_EQ(program.values, c.values.b) << c.script;
    EXPECT_EQ(std::string(program.strings.begin(), program.strings.end()), c.strings) << c.script;
    EXPECT_EQ(program.header_name_table, c.header_names.b) << c.script;
    EXPECT_TRUE(program.pattern_table.empty()) << c.script;
  }
}

TEST(EmittedTests, WholeProgramOfOneNegatedTest) {
  Compiler compiler = Compiler::create();
  CompilerState state(compiler, "not header :matches \"Subject\" \"*abc*\" {");
  ASSERT_TRUE(state.parse_test());
  std::get<Jz>(state.instructions.back()).target = 2;
  Sieve program = emit_program(state.instructions, state.strings.texts(), 0, 0);

  TestBytes code;
  code.u8(0x0C).run(0, 1).run(1, 1).u8(2).u64(0).u8(2).u8(0).u32(0).u8(4).run(0, 0).u8(0).u8(1);
  code.u8(0x25).u32(48);
  TestBytes values;
  values.record(14, 0, 0, 0, 0).record(13, 0, 0, 0, 5);
  TestBytes patterns;
  patterns.u32(1).u32(8).u8(1).u8(1).u8(4).u32(5).u32(3).u32(5);
  patterns.u32(0x80000001).u32('a').u32('b').u32('c').u32(0x80000001);
  TestBytes blob;
  blob.text("SIEV").le(1, 2).le(0, 2).le(0, 2).le(0, 2);
  blob.u32(48).u32(32).u32(8).u32(5).u32(static_cast<std::uint32_t>(patterns.b.size())).u32(0).u32(0);
  blob.b.insert(blob.b.end(), code.b.begin(), code.b.end());
  blob.b.insert(blob.b.end(), values.b.begin(), values.b.end());
  blob.text("*abc*abc");
  blob.u32(1).u8(0);  // Subject is known header 0
  blob.b.insert(blob.b.end(), patterns.b.begin(), patterns.b.end());
  EXPECT_EQ(to_blob(program), blob.b);
}

TEST(EmittedTests, ScriptsWithTestsCompiledWhole) {
  Compiler compiler = Compiler::create();
  {
    auto program = compiler.compile("if size :over 100K { stop; }");
    ASSERT_TRUE(program) << program.error().to_string();
    TestBytes blob;
    blob.text("SIEV").le(1, 2).le(0, 2).le(0, 2).le(0, 2).u32(17).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    blob.u8(0x0D).u8(1).u64(102400).u8(0);  // 0: size :over 100K
    blob.u8(0x25).u32(17);                  // 11: jz past the block
    blob.u8(0x05);                          // 16: stop
    EXPECT_EQ(to_blob(*program), blob.b);
  }
  {
    auto program = compiler.compile("if anyof(false, not exists \"X-Tarnwick\") { stop; }");
    ASSERT_TRUE(program) << program.error().to_string();
    TestBytes code;
    code.u8(0x08);                           // 0: false
    code.u8(0x26).u32(17);                   // 1: jnz past the group
    code.u8(0x0B).run(0, 1).u8(0).u8(1);     // 6: not exists
    code.u8(0x25).u32(23);                   // 17: jz past the block
    code.u8(0x05);                           // 22: stop
    EXPECT_EQ(program->code, code.b);
    TestBytes values;
    values.record(14, 0, 0, 0, 0);
    EXPECT_EQ(program->values, values.b);
    EXPECT_EQ(std::string(program->strings.begin(), program->strings.end()), "X-Tarnwick");
  }
}

}  // namespace
}  // namespace v1::sieve
