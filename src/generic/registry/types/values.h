// Value types that registry fields hold, besides texts, numbers and the
// generated structures: object ids, date-times, durations, IP addresses, IP
// networks and socket addresses, and the numbered element of an object list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace generic::registry::types {

// An object id as a field holds it; its text form is that of each version's
// types::Id.
using Id = std::uint64_t;
inline constexpr Id kUnsetId = ~std::uint64_t{0};

// Seconds since 1970-01-01T00:00:00Z, without fractions.
using UtcDateTime = std::int64_t;

// Seconds and nanoseconds; JSON and the stored form carry whole milliseconds.
struct Duration {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;

  static constexpr Duration from_millis(std::uint64_t ms) {
    return Duration{ms / 1000, static_cast<std::uint32_t>((ms % 1000) * 1000000)};
  }
  // Whole milliseconds, the part below a millisecond dropped.
  constexpr std::uint64_t millis() const { return seconds * 1000 + nanos / 1000000; }
  friend bool operator==(const Duration&, const Duration&) = default;
};

// An IPv4 or IPv6 address in network byte order (IPv4 uses bytes 0 to 3).
struct IpAddr {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};

  std::size_t size() const { return v6 ? 16 : 4; }
  friend bool operator==(const IpAddr&, const IpAddr&) = default;
};

// An address with a bit mask of the address's width, most significant byte
// first (IPv4 uses bytes 0 to 3). Host bits below the mask are kept.
struct IpAddrOrMask {
  IpAddr addr;
  std::array<std::uint8_t, 16> mask{};

  friend bool operator==(const IpAddrOrMask&, const IpAddrOrMask&) = default;
};

// An address and a port. An IPv6 address may carry a numeric scope id, which
// its text form shows; neither version's stored form keeps it (a decoded
// address has scope id 0).
struct SocketAddr {
  IpAddr addr;
  std::uint16_t port = 0;
  std::uint32_t scope_id = 0;

  friend bool operator==(const SocketAddr&, const SocketAddr&) = default;
};

// One element of an object list, with the 32-bit number it is listed under.
template <class T>
struct Item {
  std::uint32_t number = 0;
  T value{};
  friend bool operator==(const Item&, const Item&) = default;
};

}  // namespace generic::registry::types
