// The server's own MTA-STS policy and the identifier computed from its
// content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace generic::smtp {

struct MtaStsPolicy {
  enum class Mode : std::uint8_t { kEnforce = 0, kTesting = 1, kNone = 2 };
  struct MxPattern {
    enum class Kind : std::uint8_t { kExact = 0, kWildcard = 1 };
    Kind kind = Kind::kExact;
    std::string text;  // a wildcard without its leading "*."
  };

  std::string id;
  Mode mode = Mode::kEnforce;
  std::vector<MxPattern> mx;
  std::uint64_t max_age = 0;

  // The decimal SipHash-1-3 (zero key) of mode, max age, the pattern count
  // and each pattern (kind, text, 0xFF), numbers as 8 little-endian bytes.
  static std::string compute_id(Mode mode, const std::vector<MxPattern>& mx, std::uint64_t max_age);
};

}  // namespace generic::smtp
