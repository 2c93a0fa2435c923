// Two operand encodings of the compiled program:
//
//   received operand := kind:u8 | selector:u8 << 8   (selector only for From and By)
//   fcc record (58)  := present:u8 mailbox:record first:record create:u8
//                       flags_first:u32 flags_count:u32 second:record
#pragma once

#include <cstdint>
#include <vector>

#include "v1/sieve/emitter.h"

namespace v1::sieve {

std::uint16_t received_part_operand(std::uint8_t kind, std::uint8_t selector);

// The ":fcc" options of notify and vacation, as the emitter prepared them;
// all zero when the command has none.
struct FccRecord {
  ValueRecord mailbox;
  ValueRecord first;   // mailbox id, absent when not given
  ValueRecord second;  // special-use flag, absent when not given
  RecordRun flags;
  bool present = false;
  bool create = false;
};

void write_fcc_record(const FccRecord& record, std::vector<std::uint8_t>& out);
void write_value_record(const ValueRecord& record, std::vector<std::uint8_t>& out);

}  // namespace v1::sieve
