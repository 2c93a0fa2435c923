// The compiled program and its stored byte form, the "SIEV" blob:
//
//   blob      := header code values strings header_names patterns
//   header    := "SIEV" version:u16=1 reserved:u16=0 variables:u16 match_variables:u16
//                code_len:u32 values_len:u32 strings_len:u32 header_names_len:u32
//                patterns_len:u32 regex_count:u32 reserved:u32=0          (40 bytes)
//   values    := record[values_len / 16]       (16-byte value records)
//   header_names := empty | count:u32 (known:u8 | 0xFF offset:u32 length:u32)[count]
//   patterns  := empty | count:u32 offset:u32[count] entry[count]
//
// Every integer is little-endian; nothing is aligned or padded.
#pragma once

#include <cstdint>
#include <vector>

#include "v1/sieve/header_name.h"

namespace v1::sieve {

struct Sieve {
  std::vector<std::uint8_t> code;
  std::vector<std::uint8_t> values;
  std::vector<std::uint8_t> strings;
  std::vector<std::uint8_t> header_name_table;
  std::vector<std::uint8_t> pattern_table;
  std::vector<HeaderName> header_names;  // the header-name table read back
  std::uint32_t regex_slots = 0;
  std::uint16_t variables = 0;
  std::uint16_t match_variables = 0;
};

std::vector<std::uint8_t> to_blob(const Sieve& program);

}  // namespace v1::sieve
