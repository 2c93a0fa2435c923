// The 64-bit hash by which telemetry settings are told apart: SipHash-1-3
// with both keys 0 of the text's length (64-bit little-endian) followed by
// its bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace v1::common::config::telemetry {

std::uint64_t settings_hash(std::string_view text);

}  // namespace v1::common::config::telemetry
