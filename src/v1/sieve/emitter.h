// The bytecode emitter: appends each instruction's opcode and operands to the
// code, writes the 16-byte value records operands refer to, stores every
// distinct text once in the string pool, numbers header names, regular
// expressions and wildcard keys in encoding order, and records the jump
// operands for patching once every instruction position is known.
//
// Value record (16 bytes, little-endian):
//   record := tag:u8 aux:u8 half:u16 word:u32 long:u64
// Operands: byte, u32, i32, u64, value (one record), list (first:u32
// count:u32, records consecutive in the value table), target (u32 code
// offset).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "v1/sieve/header_name.h"
#include "v1/sieve/instruction.h"

namespace v1::sieve {

struct ValueRecord {
  std::uint8_t tag = 0;
  std::uint8_t aux = 0;
  std::uint16_t half = 0;
  std::uint32_t word = 0;
  std::uint64_t long_value = 0;
};

// A text's place in the string pool.
struct PoolText {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// (first record, number of records) of a list operand.
struct RecordRun {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// The comparator byte of a test: a comparator of kind Other is written as 0.
std::uint8_t comparator_operand(const Comparator& comparator);
// The 64-bit parameter of a match type: the match-variable set of :matches
// and :regex, the relational operator of :value and :count, else 0.
std::uint64_t match_operand(const MatchType& match);

class Emitter {
 public:
  // One entry of the header-name table: a known number, or a text.
  struct HeaderEntry {
    bool by_text = false;
    std::uint8_t known = 0;
    PoolText text;
  };
  struct JumpFixup {
    std::uint32_t position;  // of the target operand in the code
    std::uint32_t target;    // instruction index
  };

  // REQUIRES: `parser_strings` outlives the emitter.
  explicit Emitter(const std::vector<std::string>& parser_strings);

  void emit_instruction(const Instruction& instruction);
  // The frame, control and variable instructions (Invalid, the foreverypart
  // and while loops, Clear, Set, Include, Return, Let); false for any other.
  bool emit_control(const Instruction& instruction);

  PoolText intern_text(std::string_view text);
  std::uint16_t intern_header_name(const HeaderName& name);

  const std::vector<std::uint8_t>& code() const { return code_; }
  std::vector<std::uint8_t>& mutable_code() { return code_; }
  std::vector<std::uint8_t>& values() { return values_; }
  std::vector<std::uint8_t>& strings() { return strings_; }
  const std::vector<HeaderEntry>& header_names() const { return header_names_; }
  const std::vector<std::uint32_t>& pattern_offsets() const { return pattern_offsets_; }
  const std::vector<std::uint8_t>& pattern_bytes() const { return pattern_bytes_; }
  const std::vector<JumpFixup>& fixups() const { return fixups_; }
  std::uint32_t regex_count() const { return regex_count_; }

 private:
  std::uint32_t record_count() const { return static_cast<std::uint32_t>(values_.size() / 16); }
  void append_record(const ValueRecord& r);
  RecordRun flush_operands(std::size_t depth);
  void push_value(const Value& value);
  void push_variable(const Variable& variable);
  void push_pattern(const WildcardPattern& pattern);
  ValueRecord value_operand(const Value& value);
  RecordRun list_operand(const std::vector<Value>& values);
  RecordRun push_capabilities(const std::vector<Capability>& capabilities);
  RecordRun push_expression(const std::vector<ExpressionItem>& items);
  void emit_test(const Test& test);
  // The delivery, editing and vacation-test instructions (emit_actions.cc);
  // false for any other instruction.
  bool emit_action(const Instruction& instruction);
  void emit_vacation_test(const TestVacation& test);
  RecordRun push_modifiers(const std::vector<Modifier>& modifiers);
  // Encodes and writes the 58-byte ":fcc" operand.
  void put_fcc(const std::optional<Fcc>& fcc);

  void put_u8(std::uint8_t v) { code_.push_back(v); }
  void put_u32(std::uint32_t v);
  void put_u64(std::uint64_t v);
  void put_record(const ValueRecord& r);
  void put_run(RecordRun run) {
    put_u32(run.first);
    put_u32(run.count);
  }
  void put_jump(std::uint8_t opcode, std::uint32_t target);

  const std::vector<std::string>& parser_strings_;
  std::vector<std::uint8_t> code_;
  std::vector<std::uint8_t> values_;
  std::vector<std::uint8_t> strings_;
  std::vector<HeaderEntry> header_names_;
  std::vector<std::uint32_t> pattern_offsets_;
  std::vector<std::uint8_t> pattern_bytes_;
  std::unordered_map<std::string, PoolText> text_index_;
  std::unordered_map<std::string, std::uint16_t> header_index_;  // "#<n>" or "@<offset>:<length>"
  std::uint32_t regex_count_ = 0;
  std::vector<std::pair<bool, PoolText>> pool_cache_;
  std::vector<JumpFixup> fixups_;
  std::vector<ValueRecord> stack_;
};

}  // namespace v1::sieve

#include "v1/sieve/program.h"

namespace v1::sieve {

// The compile entry's assembly: emits every instruction in order, aims each
// jump at the start of its target instruction (the end of the code for a
// target at or past the last one), serializes the header-name and pattern
// tables and reads the header-name table back.
Sieve emit_program(const std::vector<Instruction>& instructions, const std::vector<std::string>& parser_strings,
                   std::uint16_t variables, std::uint16_t match_variables);

}  // namespace v1::sieve
