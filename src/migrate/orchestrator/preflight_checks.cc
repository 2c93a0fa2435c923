#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <random>

#include <unistd.h>

#include "migrate/orchestrator/preflight.h"
#include "model/error_context.h"
#include "platform/codec/hex.h"
#include "platform/hash/xxh3.h"
#include "platform/text/decimal.h"

namespace migrate::orchestrator::preflight {

std::optional<model::ClaimGeneration> parse_generation(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  model::ClaimGeneration g{};
  for (std::size_t i = 0; i < 16; ++i) {
    const int hi = digit(text[2 * i]);
    const int lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    g[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return g;
}

std::string format_generation(const model::ClaimGeneration& g) { return platform::codec::hex_lower(g); }

model::ClaimGeneration new_generation() {
  static const uint64_t key = [] {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
  }();
  static std::atomic<uint64_t> calls{0};
  const uint64_t nanos = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  const uint64_t input[4] = {nanos, static_cast<uint64_t>(::getpid()), calls.fetch_add(1), 0};
  model::ClaimGeneration g{};
  for (uint64_t part = 0; part < 2; ++part) {
    uint64_t words[4] = {input[0], input[1], input[2], part};
    const uint64_t h = platform::hash::xxh3_64_with_seed(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(words), sizeof words), key);
    for (int i = 0; i < 8; ++i) g[part * 8 + i] = static_cast<uint8_t>(h >> (56 - 8 * i));
  }
  return g;
}

std::optional<uint64_t> parse_schema_version(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  auto value = platform::text::parse_decimal_digits(text, std::numeric_limits<uint64_t>::max());
  return value ? std::optional<uint64_t>(*value) : std::nullopt;
}

model::Error v1_precheck_error(std::string_view cause) {
  return model::v1_target_check_error(cause);
}

model::Error v1_precheck_error(const model::Error& cause) { return v1_precheck_error(cause.to_string()); }

model::Error v016_precheck_error(std::string_view cause) {
  return model::Error(model::ErrorClass::Fatal,
                      fmt::format("cannot open the existing v0.16 target read-only to check it: {}", cause));
}

}  // namespace migrate::orchestrator::preflight
