#include "v1/crypto/mlkem.h"

namespace v1::crypto {

namespace {

constexpr std::uint32_t kMlKemModulus = 3329;

}  // namespace

std::size_t mlkem_public_key_size(MlKemParameterSet set) {
  const std::size_t k = static_cast<std::size_t>(set) + 2;
  return 384 * k + 32;
}

bool mlkem_public_key_valid(MlKemParameterSet set, Bytes key) {
  if (key.size() != mlkem_public_key_size(set)) return false;
  const Bytes t = key.first(key.size() - 32);
  for (std::size_t i = 0; i + 3 <= t.size(); i += 3) {
    const std::uint32_t a = t[i] | (static_cast<std::uint32_t>(t[i + 1]) & 0x0F) << 8;
    const std::uint32_t b = t[i + 1] >> 4 | static_cast<std::uint32_t>(t[i + 2]) << 4;
    if (a >= kMlKemModulus || b >= kMlKemModulus) return false;
  }
  return true;
}

}  // namespace v1::crypto
