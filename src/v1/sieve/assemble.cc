// Assembly of a compiled program from the instruction list:
//
//   header_names := empty | count:u32 (known:u8 | 0xFF offset:u32 length:u32)[count]
//   patterns     := empty | count:u32 offset:u32[count] entry[count]
//   entry        := case_insensitive:u8 ascii_only:u8 literal_kind:u8
//                   literal_offset:u32 literal_length:u32 items:u32 item:u32[items]
//
// Pattern offsets count from the start of the pattern table.
#include "platform/codec/fixed.h"
#include "v1/sieve/emitter.h"

namespace v1::sieve {

Sieve emit_program(const std::vector<Instruction>& instructions, const std::vector<std::string>& parser_strings,
                   std::uint16_t variables, std::uint16_t match_variables) {
  using platform::codec::put_fixed_le;
  Emitter emitter(parser_strings);
  std::vector<std::uint32_t> positions;
  positions.reserve(instructions.size() + 1);
  for (const Instruction& instruction : instructions) {
    positions.push_back(static_cast<std::uint32_t>(emitter.code().size()));
    emitter.emit_instruction(instruction);
  }
  const auto code_length = static_cast<std::uint32_t>(emitter.code().size());
  positions.push_back(code_length);

  std::vector<std::uint8_t>& code = emitter.mutable_code();
  for (const auto& fix : emitter.fixups()) {
    std::uint32_t offset = fix.target < positions.size() ? positions[fix.target] : code_length;
    if (std::size_t{fix.position} + 4 > code.size()) continue;
    for (int i = 0; i < 4; ++i) code[fix.position + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  }

  Sieve out;
  const auto& names = emitter.header_names();
  if (!names.empty()) {
    out.header_name_table.reserve(4 + 9 * names.size());
    put_fixed_le(out.header_name_table, static_cast<std::uint32_t>(names.size()));
    for (const auto& entry : names) {
      if (!entry.by_text) {
        out.header_name_table.push_back(entry.known);
        out.header_names.push_back(HeaderName{entry.known, {}});
        continue;
      }
      out.header_name_table.push_back(0xFF);
      put_fixed_le(out.header_name_table, entry.text.offset);
      put_fixed_le(out.header_name_table, entry.text.length);
      const auto& pool = emitter.strings();
      std::string_view text(reinterpret_cast<const char*>(pool.data()) + entry.text.offset, entry.text.length);
      out.header_names.push_back(HeaderName::parse(text));
    }
  }
  const auto& offsets = emitter.pattern_offsets();
  if (!offsets.empty()) {
    const auto& bytes = emitter.pattern_bytes();
    const auto m = static_cast<std::uint32_t>(offsets.size());
    out.pattern_table.reserve(4 + 4 * m + bytes.size());
    put_fixed_le(out.pattern_table, m);
    for (std::uint32_t offset : offsets) put_fixed_le(out.pattern_table, offset + 4 + 4 * m);
    out.pattern_table.insert(out.pattern_table.end(), bytes.begin(), bytes.end());
  }
  out.regex_slots = emitter.regex_count();
  out.variables = variables;
  out.match_variables = match_variables;
  out.code = std::move(code);
  out.values = std::move(emitter.values());
  out.strings = std::move(emitter.strings());
  return out;
}

}  // namespace v1::sieve
