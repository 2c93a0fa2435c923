// Encodings of the frame, control and variable instructions that the
// command tests do not pin down: Clear, a While as the first instruction, a
// header variable as a value operand.
#include <gtest/gtest.h>

#include "v1/sieve/frame_helpers.h"

namespace v1::sieve {
namespace {

using test_support::ProgramBytes;

TEST(EmitControl, ClearWhileAndHeaderVariableOperand) {
  HeaderVariable header;
  header.names.push_back(HeaderName::parse("X-Foo"));
  std::vector<Instruction> list;
  list.emplace_back(While{{std::int64_t{1}}, 5});
  list.emplace_back(Clear{0b110, 2, 3});
  list.emplace_back(ForEveryPartPop{2});
  list.emplace_back(Include{Value{Variable{header}}, true, true, true});
  list.emplace_back(Return{});
  Sieve program = emit_program(list, {}, 0, 0);

  ProgramBytes code;
  code.u8(0x38).u32(0).u32(1).u32(56);        //  0 While, its exit at 9 aims at the end
  code.u8(0x30).u32(2).u32(3).u64(0b110);     // 13 Clear: first slot, slot count, match mask
  code.u8(0x29).u32(2);                       // 30 ForEveryPartPop 2
  code.u8(0x36).u8(1).u8(1).u8(1).record(16, 0, 0, 2, 1);  // 35 Include, run of records 2 and 3
  code.u8(0x37);                              // 55 Return
  EXPECT_EQ(program.code, code.b);

  ProgramBytes values;
  values.record(2, 0, 0, 0, 1);                           // 0 the expression: integer 1
  values.record(14, 0, 0, 0, 0);                          // 1 header name entry 0
  values.record(10, 0, 0, 1, 0xFFFFFFFFFFFFFFFFull);      // 2 text of the header, indexes -1 and -1
  values.record(11, 0, 1, 0, 0);                          // 3 one header name
  EXPECT_EQ(program.values, values.b);

  ProgramBytes names;
  names.u32(1).u8(0xFF).u32(0).u32(5);
  EXPECT_EQ(program.header_name_table, names.b);
  EXPECT_EQ(std::string(program.strings.begin(), program.strings.end()), "X-Foo");
}

}  // namespace
}  // namespace v1::sieve
