// The cipher that seals OAuth tokens: AES-256 keyed with 32 bytes derived by
// BLAKE3 in key-derivation mode from the configured key material (any
// length, also empty) under a fixed context text of this system.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace v1::common::config {

// The 24-character derivation context; used by nothing else.
inline constexpr char kTokenKeyContext[] = "tarnwick oauth token key";
static_assert(sizeof(kTokenKeyContext) == 25);

class TokenCipher {
 public:
  using Block = std::array<std::uint8_t, 16>;

  explicit TokenCipher(const std::array<std::uint8_t, 32>& key) : key_(key) {}
  // Encrypts one block with the AES-256 key schedule.
  Block encrypt_block(const Block& block) const;

 private:
  std::array<std::uint8_t, 32> key_;
};

TokenCipher derive_token_key(std::span<const std::uint8_t> material);

}  // namespace v1::common::config
