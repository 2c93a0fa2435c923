#include "v1/common/config/telemetry/settings_hash.h"

#include <string>

#include "platform/hash/siphash.h"

namespace v1::common::config::telemetry {

std::uint64_t settings_hash(std::string_view text) {
  std::string fed;
  fed.reserve(8 + text.size());
  std::uint64_t n = text.size();
  for (int i = 0; i < 8; ++i) fed.push_back(char((n >> (8 * i)) & 0xFF));
  fed.append(text);
  return platform::hash::siphash13(0, 0, fed);
}

}  // namespace v1::common::config::telemetry
