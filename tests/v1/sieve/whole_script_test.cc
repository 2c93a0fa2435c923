// Whole scripts through Compiler::compile, checked against program bytes
// written out by hand or against the error.
#include <gtest/gtest.h>

#include "v1/sieve/frame_helpers.h"

namespace v1::sieve {
namespace {

using namespace test_support;

struct WholeScriptCase {
  const char* name;
  const char* script;
  std::vector<std::uint8_t> blob;        // empty when `error` is expected
  std::optional<CompileError> error;
};

std::vector<WholeScriptCase> whole_script_cases() {
  std::vector<WholeScriptCase> cases;
  {
    ProgramBytes code;
    code.u8(0x05);
    cases.push_back({"lone stop, 41 bytes", "stop;", program_blob(0, 0, code, {}, ""), std::nullopt});
  }
  {
    // 85 bytes: code 0x00 (0, 1), 0x32 0 and the string record of "no";
    // one capability record; the pool "no".
    ProgramBytes code;
    code.u8(0x00).u32(0).u32(1).u8(0x32).u8(0).record(1, 0, 0, 0, 2);
    ProgramBytes values;
    values.record(31, kCapReject, 0, 0, 0);
    cases.push_back({"require and reject, 85 bytes", "require \"reject\"; reject \"no\";",
                     program_blob(0, 0, code, values, "no"), std::nullopt});
  }
  {
    ProgramBytes code;
    code.u8(0x07).u8(0x25).u32(12).u8(0x05).u8(0x24).u32(25);
    code.u8(0x08).u8(0x25).u32(24).u8(0x05).u8(0x24).u32(25).u8(0x05);
    cases.push_back({"if/elsif/else", "if true { stop; } elsif false { stop; } else { stop; }",
                     program_blob(0, 0, code, {}, ""), std::nullopt});
  }
  {
    ProgramBytes code;
    code.u8(0x00).u32(0).u32(1);
    code.u8(0x06).u32(0).u32(10).u32(1).u32(18);  // Invalid "frobnicate" at 1:18
    code.u8(0x01).u32(1).u32(0);                  // Keep without flags
    ProgramBytes values;
    values.record(31, kCapIhave, 0, 0, 0);
    cases.push_back({"unknown command under ihave", "require \"ihave\"; frobnicate \"x\" { stop; } keep;",
                     program_blob(0, 0, code, values, "frobnicate"), std::nullopt});
  }
  cases.push_back({"else after keep", "if true { stop; } keep; else { stop; }", {},
                   token_failure(1, 25, "'if' or 'elsif' before 'else'", "else")});
  cases.push_back({"unknown command without ihave", "frobnicate \"x\" { stop; } keep;", {},
                   token_failure(1, 1, "command", "frobnicate")});
  return cases;
}

TEST(WholeScript, Table) {
  Compiler compiler = Compiler::create();
  for (const WholeScriptCase& c : whole_script_cases()) {
    auto r = compiler.compile(c.script);
    if (c.error) {
      ASSERT_FALSE(r.has_value()) << c.name;
      EXPECT_EQ(r.error(), *c.error) << c.name << "\n  got: " << r.error().debug();
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().to_string();
    EXPECT_EQ(to_blob(*r), c.blob) << c.name;
  }
}

}  // namespace
}  // namespace v1::sieve
