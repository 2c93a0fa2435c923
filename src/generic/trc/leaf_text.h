// Text forms of the leaf values of a telemetry context (numbers, byte
// strings, addresses), shared by both versions' error text forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace generic::trc {

// The shortest decimal that reads back as the same number, never in
// exponent form ("3", "0.1", "100000000000000000000"); "NaN", "inf", "-inf".
// With a precision, exactly that many digits after the point.
std::string float_text(double value, std::optional<int> precision = std::nullopt);

// The fewest significant digits that read back as `value`, written without
// an exponent and padded with zeros: 1e23 gives "100000000000000000000000",
// 1.5e-7 "0.00000015", 3.0 "3". REQUIRES: `value` is finite.
std::string shortest_fixed_text(double value);

// Base64 in the standard alphabet with "=" padding and no line breaks.
std::string base64_text(std::span<const uint8_t> bytes);

// Dotted decimal.
std::string ipv4_text(const std::array<uint8_t, 4>& addr);

// The recommended text form of an IPv6 address: lower-case hex without
// leading zeros, the longest run of two or more zero groups (the first of
// equal runs) written "::", and IPv4-mapped addresses as ::ffff:a.b.c.d.
std::string ipv6_text(const std::array<uint8_t, 16>& addr);

}  // namespace generic::trc
