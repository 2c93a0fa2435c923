// The property names of version 1 registry objects: every field of every
// object and nested structure has one, carried as a fixed 16-bit number in
// index keys and validation errors (a storage format: never renumber).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace v1::registry {

class Property {
 public:
  // REQUIRES: id names a property (see from_id for numbers from outside).
  constexpr explicit Property(std::uint16_t id) : id_(id) {}

  constexpr std::uint16_t id() const { return id_; }
  // The property's name, which is also its text form; constant data.
  std::string_view as_str() const;

  // The property of a number from outside: nothing for the reserved number
  // 447 and for numbers past the table.
  static std::optional<Property> from_id(std::uint16_t id);
  // The property named `name` byte for byte, or nothing.
  static std::optional<Property> parse(std::string_view name);
  // One past the highest property number (1062).
  static std::uint16_t count();

  friend constexpr bool operator==(Property, Property) = default;
  friend constexpr auto operator<=>(Property, Property) = default;

 private:
  std::uint16_t id_;
};

}  // namespace v1::registry

template <>
struct fmt::formatter<v1::registry::Property> : fmt::formatter<std::string_view> {
  auto format(v1::registry::Property p, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(p.as_str(), ctx);
  }
};
