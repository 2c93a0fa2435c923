#include "v1/sieve/operand.h"

#include "platform/codec/fixed.h"

namespace v1::sieve {

std::uint16_t received_part_operand(std::uint8_t kind, std::uint8_t selector) {
  bool selects = kind == static_cast<std::uint8_t>(ReceivedKind::From) || kind == static_cast<std::uint8_t>(ReceivedKind::By);
  return static_cast<std::uint16_t>(kind | (selects ? selector << 8 : 0));
}

void write_value_record(const ValueRecord& r, std::vector<std::uint8_t>& out) {
  out.push_back(r.tag);
  out.push_back(r.aux);
  platform::codec::put_fixed_le(out, r.half);
  platform::codec::put_fixed_le(out, r.word);
  platform::codec::put_fixed_le(out, r.long_value);
}

void write_fcc_record(const FccRecord& r, std::vector<std::uint8_t>& out) {
  if (!r.present) {
    out.insert(out.end(), 58, 0);
    return;
  }
  out.push_back(1);
  write_value_record(r.mailbox, out);
  write_value_record(r.first, out);
  out.push_back(r.create ? 1 : 0);
  platform::codec::put_fixed_le(out, r.flags.first);
  platform::codec::put_fixed_le(out, r.flags.count);
  write_value_record(r.second, out);
}

}  // namespace v1::sieve
