#include "generic/smtp/mta_sts_policy.h"

#include "platform/hash/siphash.h"

namespace generic::smtp {

std::string MtaStsPolicy::compute_id(Mode mode, const std::vector<MxPattern>& mx, std::uint64_t max_age) {
  platform::hash::SipHasher13 h(0, 0);
  h.write_u64(static_cast<std::uint64_t>(mode));
  h.write_u64(max_age);
  h.write_u64(mx.size());
  static constexpr std::uint8_t kEnd = 0xFF;
  for (const auto& p : mx) {
    h.write_u64(static_cast<std::uint64_t>(p.kind));
    h.write(p.text);
    h.write(std::span<const std::uint8_t>(&kEnd, 1));
  }
  return std::to_string(h.finish());
}

}  // namespace generic::smtp
