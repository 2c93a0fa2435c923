#include "v1/sieve/emitter.h"
#include "v1/sieve/operand.h"

#include <gtest/gtest.h>

namespace v1::sieve {
namespace {

// Little-endian byte strings written out field by field.
struct Bytes {
  std::vector<std::uint8_t> b;
  Bytes& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& le(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& u16(std::uint16_t v) { return le(v, 2); }
  Bytes& u32(std::uint32_t v) { return le(v, 4); }
  Bytes& u64(std::uint64_t v) { return le(v, 8); }
  Bytes& text(std::string_view t) {
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
  Bytes& record(std::uint8_t tag, std::uint8_t aux, std::uint16_t half, std::uint32_t word, std::uint64_t l) {
    return u8(tag).u8(aux).u16(half).u32(word).u64(l);
  }
};

Value text_ref(std::uint32_t i) { return Value{TextRef{i}}; }

std::vector<Instruction> list_of(auto&&... instructions) {
  std::vector<Instruction> out;
  (out.push_back(std::move(instructions)), ...);
  return out;
}

Instruction test_of(Test test) { return TestInstruction{std::make_unique<Test>(std::move(test))}; }

TEST(SievBlob, LoneStop) {
  Sieve p = emit_program(list_of(Stop{}), {}, 0, 0);
  Bytes expected;
  expected.text("SIEV").u16(1).u16(0).u16(0).u16(0).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u8(0x05);
  EXPECT_EQ(to_blob(p), expected.b);
  EXPECT_EQ(to_blob(p).size(), 41u);
}

TEST(SievBlob, RequireAndReject) {
  std::vector<std::string> pool = {"no"};
  Sieve p = emit_program(list_of(Require{{Capability(CapabilityKind::Reject)}}, Reject{false, text_ref(0)}), pool, 0, 0);
  Bytes code;
  code.u8(0x00).u32(0).u32(1).u8(0x32).u8(0).record(1, 0, 0, 0, 2);
  Bytes values;
  values.record(31, 25, 0, 0, 0);
  Bytes blob;
  blob.text("SIEV").u16(1).u16(0).u16(0).u16(0).u32(27).u32(16).u32(2).u32(0).u32(0).u32(0).u32(0);
  blob.b.insert(blob.b.end(), code.b.begin(), code.b.end());
  blob.b.insert(blob.b.end(), values.b.begin(), values.b.end());
  blob.text("no");
  EXPECT_EQ(p.code, code.b);
  EXPECT_EQ(to_blob(p), blob.b);
  EXPECT_EQ(blob.b.size(), 85u);
}

TEST(SievBlob, CountsAndSectionsLandInTheHeader) {
  Sieve p;
  p.code = {1, 2, 3};
  p.values.assign(32, 7);
  p.strings = {'a'};
  p.header_name_table = {1, 0, 0, 0, 5};
  p.pattern_table = {9, 9};
  p.regex_slots = 4;
  p.variables = 0x1234;
  p.match_variables = 3;
  Bytes expected;
  expected.text("SIEV").u16(1).u16(0).u16(0x1234).u16(3).u32(3).u32(32).u32(1).u32(5).u32(2).u32(4).u32(0);
  expected.u8(1).u8(2).u8(3);
  for (int i = 0; i < 32; ++i) expected.u8(7);
  expected.text("a").u8(1).u8(0).u8(0).u8(0).u8(5).u8(9).u8(9);
  EXPECT_EQ(to_blob(p), expected.b);
}

TEST(Emitter, EqualTextsAreStoredOnce) {
  // Two keeps with the same flag text, then a header test naming
  // X-Spam-Status both as a header and as a key.
  std::vector<std::string> pool = {"\\Seen", "X-Spam-Status"};
  TestHeader test;
  test.header_list.push_back(Value{HeaderName::parse("X-Spam-Status")});
  test.key_list.push_back(text_ref(1));
  Sieve p = emit_program(list_of(Keep{{text_ref(0)}}, Keep{{text_ref(0)}}, test_of(std::move(test))), pool, 0, 0);
  EXPECT_EQ(std::string(p.strings.begin(), p.strings.end()), "\\SeenX-Spam-Status");
  Bytes values;
  values.record(1, 0, 0, 0, 5).record(1, 0, 0, 0, 5).record(14, 0, 0, 0, 0).record(1, 0, 0, 5, 13);
  EXPECT_EQ(p.values, values.b);
  Bytes table;
  table.u32(1).u8(0xFF).u32(5).u32(13);
  EXPECT_EQ(p.header_name_table, table.b);
  ASSERT_EQ(p.header_names.size(), 1u);
  EXPECT_EQ(p.header_names[0].text(), "X-Spam-Status");
}

TEST(Emitter, RegularExpressionsGetSlotsInOrder) {
  TestHeader test;
  test.header_list.push_back(Value{HeaderName::parse("subject")});
  test.match_type.kind = MatchKind::Regex;
  for (const char* re : {"a+", "b+", "c+"}) test.key_list.push_back(Value{RegexText{re}});
  Sieve p = emit_program(list_of(test_of(std::move(test))), {}, 0, 0);
  EXPECT_EQ(p.regex_slots, 3u);
  Bytes values;
  values.record(14, 0, 0, 0, 0).record(12, 0, 0, 0, 2).record(12, 0, 1, 2, 2).record(12, 0, 2, 4, 2);
  EXPECT_EQ(p.values, values.b);
  Bytes code;
  code.u8(0x0C).u32(0).u32(1).u32(1).u32(3).u8(3).u64(0).u8(2).u8(0).u32(0).u8(4).u32(0).u32(0).u8(0).u8(0);
  EXPECT_EQ(p.code, code.b);
  Bytes table;
  table.u32(1).u8(0);  // Subject is known header 0
  EXPECT_EQ(p.header_name_table, table.b);
  EXPECT_TRUE(p.pattern_table.empty());
}

TEST(Emitter, WildcardKeyEntry) {
  WildcardPattern key;
  key.shortcut = ShortcutKind::Contains;
  key.shortcut_text = "abc";
  key.tokens = {{PatternTokenKind::StarRun, 1}, {PatternTokenKind::Literal, 'a'}, {PatternTokenKind::Literal, 'b'},
                {PatternTokenKind::Literal, 'c'}, {PatternTokenKind::StarRun, 1}};
  key.case_insensitive = true;
  key.source = "*abc*";
  TestString test;
  test.match_type.kind = MatchKind::Matches;
  test.key_list.push_back(Value{key});
  Sieve p = emit_program(list_of(test_of(std::move(test))), {}, 0, 0);
  EXPECT_EQ(std::string(p.strings.begin(), p.strings.end()), "*abc*abc");
  Bytes table;
  table.u32(1).u32(8).u8(1).u8(1).u8(4).u32(5).u32(3).u32(5);
  table.u32(0x80000001).u32('a').u32('b').u32('c').u32(0x80000001);
  EXPECT_EQ(p.pattern_table, table.b);
  Bytes values;
  values.record(13, 0, 0, 0, 5);
  EXPECT_EQ(p.values, values.b);
}

TEST(Emitter, ListsRunsAndJumps) {
  std::vector<std::string> pool = {"a", "b"};
  HeaderVariable h{{HeaderName::parse("to"), HeaderName::parse("X-A")}, {}, 2, -1};
  h.part.kind = HeaderPartKind::Received;
  h.part.received = {ReceivedKind::From, ReceivedSelector::Ip};
  std::vector<Instruction> program;
  program.push_back(Reject{true, Value{Variable{h}}});  // a run reference
  program.push_back(Jz{5});                             // past the end
  program.push_back(Keep{});                            // no flags: (records so far, 0)
  program.push_back(Jmp{1});
  program.push_back(Keep{{Value{ValueList{text_ref(0), Value{Variable{LocalVariable{7}}}}}, text_ref(1)}});
  Sieve p = emit_program(program, pool, 8, 0);

  // The header names come first ("to" is known, X-A by text), then the
  // variable's two records; the template's parts stand before the key run.
  Bytes expected_values;
  expected_values.record(14, 0, 0, 0, 0).record(14, 0, 1, 0, 0);
  expected_values.record(10, 5, 0x100, 0, (std::uint64_t{2} << 32) | 0xFFFFFFFFu).record(11, 0, 2, 0, 0);
  expected_values.record(1, 0, 0, 3, 1).record(4, 0, 7, 0, 0);
  expected_values.record(15, 0, 0, 4, 2).record(1, 0, 0, 4, 1);
  EXPECT_EQ(p.values, expected_values.b);
  EXPECT_EQ(std::string(p.strings.begin(), p.strings.end()), "X-Aab");

  Bytes code;
  code.u8(0x32).u8(1).record(16, 0, 0, 2, 1);  // 0: reject, 18 bytes
  code.u8(0x25).u32(46);                       // 18: jz past the last: the end
  code.u8(0x01).u32(4).u32(0);                 // 23: keep
  code.u8(0x24).u32(18);                       // 32: jmp to instruction 1
  code.u8(0x01).u32(6).u32(2);                 // 37: keep; the code ends at 46
  EXPECT_EQ(p.code, code.b);
  EXPECT_EQ(to_blob(p)[8], 8);
}

TEST(Emitter, CapabilityRecords) {
  Sieve p = emit_program(
      list_of(Require{{Capability::parse("comparator-i;ascii-numeric"), Capability::parse("comparator-x"),
                       Capability::parse("foo"), Capability(CapabilityKind::While)}}),
      {}, 0, 0);
  Bytes values;
  values.record(31, 5, 3, 0, 0).record(31, 5, 1, 0, 1).record(31, 6, 0, 1, 3).record(31, 46, 0, 0, 0);
  EXPECT_EQ(p.values, values.b);
  EXPECT_EQ(std::string(p.strings.begin(), p.strings.end()), "xfoo");
}

}  // namespace
}  // namespace v1::sieve

namespace v1::sieve {
namespace {

TEST(Operands, ReceivedPartAndFccRecord) {
  EXPECT_EQ(received_part_operand(0, 1), 256);  // From, Ip
  EXPECT_EQ(received_part_operand(3, 0), 3);    // By, Name
  EXPECT_EQ(received_part_operand(8, 2), 8);    // Id: the selector is dropped

  std::vector<std::uint8_t> none;
  write_fcc_record({}, none);
  EXPECT_EQ(none, std::vector<std::uint8_t>(58, 0));

  FccRecord r;
  r.present = true;
  r.create = true;
  r.mailbox = {1, 0, 0, 3, 4};
  r.second = {1, 0, 0, 9, 2};
  r.flags = {5, 2};
  Bytes expected;
  expected.u8(1).record(1, 0, 0, 3, 4).record(0, 0, 0, 0, 0).u8(1).u32(5).u32(2).record(1, 0, 0, 9, 2);
  std::vector<std::uint8_t> out;
  write_fcc_record(r, out);
  EXPECT_EQ(out, expected.b);
  EXPECT_EQ(out.size(), 58u);
}

}  // namespace
}  // namespace v1::sieve

namespace v1::sieve {
namespace {

TEST(Emitter, ExpressionRecords) {
  HeaderVariable h{{HeaderName::parse("Subject")}, {}, -1, -1};
  std::vector<ExpressionItem> items = {
      std::int64_t{1}, ShortCircuit{1, 3}, ExprLocal{4}, ExprVariable{Variable{h}}, ExprText{0},
      BinaryOperator::Or, FunctionCall{7, 2}, ArrayAccess{}, ArrayBuild{3}, UnaryOperator::Minus, 2.5};
  Sieve p = emit_program(list_of(Eval{items}), {"t"}, 0, 0);
  Bytes values;
  values.record(14, 0, 0, 0, 0);  // the header variable's name, placed first
  values.record(2, 0, 0, 0, 1).record(22, 1, 0, 4, 0).record(4, 0, 4, 0, 0);
  values.record(10, 0, 0, 0, 0xFFFFFFFFFFFFFFFFull).record(11, 0, 1, 0, 0).record(1, 0, 0, 0, 1);
  values.record(20, 5, 0, 0, 0).record(23, 0, 2, 7, 0).record(24, 0, 0, 0, 0).record(25, 0, 0, 3, 0);
  values.record(21, 1, 0, 0, 0).record(3, 0, 0, 0, 0x4004000000000000ull);
  EXPECT_EQ(p.values, values.b);
  Bytes code;
  code.u8(0x39).u32(1).u32(12);
  EXPECT_EQ(p.code, code.b);
}

TEST(Emitter, MatchVariablesOfAHeaderTest) {
  TestHeader test;
  test.header_list.push_back(Value{HeaderName::parse("Subject")});
  test.match_type = {MatchKind::Matches, 0b110, RelationalMatch::Gt};
  test.is_not = true;
  Sieve p = emit_program(list_of(test_of(std::move(test))), {}, 0, 3);
  Bytes code;
  code.u8(0x0C).u32(0).u32(1).u32(1).u32(0).u8(2).u64(6).u8(2).u8(0).u32(0).u8(4).u32(0).u32(0).u8(0).u8(1);
  EXPECT_EQ(p.code, code.b);
  EXPECT_EQ(to_blob(p)[10], 3);
}

}  // namespace
}  // namespace v1::sieve

namespace v1::sieve {
namespace {

// Splits a blob by its header back into a program, for round trips.
Sieve read_blob(const std::vector<std::uint8_t>& blob) {
  auto le = [&](std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | blob.at(at + static_cast<std::size_t>(i));
    return v;
  };
  EXPECT_EQ(std::string(blob.begin(), blob.begin() + 4), "SIEV");
  EXPECT_EQ(le(4, 2), 1u);
  Sieve p;
  p.variables = static_cast<std::uint16_t>(le(8, 2));
  p.match_variables = static_cast<std::uint16_t>(le(10, 2));
  p.regex_slots = static_cast<std::uint32_t>(le(32, 4));
  std::size_t at = 40;
  int field = 12;
  for (auto* section : {&p.code, &p.values, &p.strings, &p.header_name_table, &p.pattern_table}) {
    std::size_t length = le(static_cast<std::size_t>(field), 4);
    section->assign(blob.begin() + static_cast<std::ptrdiff_t>(at), blob.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    field += 4;
  }
  EXPECT_EQ(at, blob.size());
  return p;
}

TEST(SievBlob, RoundTripsThroughItsHeader) {
  std::vector<std::string> pool = {"no", "X-Custom"};
  TestHeader test;
  test.header_list.push_back(Value{HeaderName::parse("X-Custom")});
  test.match_type.kind = MatchKind::Matches;
  WildcardPattern key;
  key.tokens = {{PatternTokenKind::Literal, 'a'}, {PatternTokenKind::AnyChar, 0}};
  key.source = "a?";
  test.key_list.push_back(Value{key});
  test.key_list.push_back(Value{RegexText{"x+"}});
  Sieve p = emit_program(list_of(Require{{Capability(CapabilityKind::Reject)}}, test_of(std::move(test)), Jz{3},
                                 Reject{false, text_ref(0)}),
                         pool, 5, 2);
  Sieve back = read_blob(to_blob(p));
  EXPECT_EQ(back.code, p.code);
  EXPECT_EQ(back.values, p.values);
  EXPECT_EQ(back.strings, p.strings);
  EXPECT_EQ(back.header_name_table, p.header_name_table);
  EXPECT_EQ(back.pattern_table, p.pattern_table);
  EXPECT_EQ(back.regex_slots, 1u);
  EXPECT_EQ(back.variables, 5);
  EXPECT_EQ(back.match_variables, 2);
  // A case-sensitive key with a "?" has no literal form: kind 0, no literal.
  Bytes patterns;
  patterns.u32(1).u32(8).u8(0).u8(1).u8(0).u32(0).u32(0).u32(2).u32('a').u32(0x40000000);
  EXPECT_EQ(p.pattern_table, patterns.b);
}

}  // namespace
}  // namespace v1::sieve
