// Value parsers for the numeric command-line options. Each is a pure function
// of the value text that returns the number or the reason text the
// command-line parser puts into its usage error.
//
// Rule U (unsigned): an optional leading "+", then one or more ASCII digits
// and nothing else. Rule S (signed): an optional leading "+" or "-", then one
// or more ASCII digits; the number must fit a signed 64-bit integer.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace migrate::cli {

// Rule U over the unsigned 64-bit range (counts, byte sizes, seconds, limits).
std::expected<std::uint64_t, std::string> parse_u64(std::string_view text);

// Rule U over the unsigned 32-bit range; 0 is refused.
std::expected<std::uint32_t, std::string> parse_nonzero_u32(std::string_view text);

// Rule S over the full signed 64-bit range.
std::expected<std::int64_t, std::string> parse_i64(std::string_view text);

// Rule S, then the value must lie in [low, high]; otherwise the reason is
// "{value} is not in {low}..={high}".
std::expected<std::int64_t, std::string> parse_i64_in_range(std::string_view text, std::int64_t low,
                                                            std::int64_t high);

// The ranged parsers of --retry-attempts / --account and of --sample.
std::expected<std::uint32_t, std::string> parse_ranged_u32(std::string_view text);
std::expected<std::uint8_t, std::string> parse_ranged_u8(std::string_view text);

}  // namespace migrate::cli
