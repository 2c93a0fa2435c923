#include "v1/sieve/program.h"

#include "platform/codec/fixed.h"

namespace v1::sieve {

std::vector<std::uint8_t> to_blob(const Sieve& p) {
  using platform::codec::put_fixed_le;
  std::vector<std::uint8_t> out{'S', 'I', 'E', 'V'};
  out.reserve(40 + p.code.size() + p.values.size() + p.strings.size() + p.header_name_table.size() +
              p.pattern_table.size());
  put_fixed_le<std::uint16_t>(out, 1);
  put_fixed_le<std::uint16_t>(out, 0);
  put_fixed_le<std::uint16_t>(out, p.variables);
  put_fixed_le<std::uint16_t>(out, p.match_variables);
  for (const auto* section : {&p.code, &p.values, &p.strings, &p.header_name_table, &p.pattern_table})
    put_fixed_le<std::uint32_t>(out, static_cast<std::uint32_t>(section->size()));
  put_fixed_le<std::uint32_t>(out, p.regex_slots);
  put_fixed_le<std::uint32_t>(out, 0);
  for (const auto* section : {&p.code, &p.values, &p.strings, &p.header_name_table, &p.pattern_table})
    out.insert(out.end(), section->begin(), section->end());
  return out;
}

}  // namespace v1::sieve
