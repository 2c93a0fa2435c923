// The kinds of registry objects and the names of their properties, each a
// fixed 16-bit number (a storage format: keys hold kind numbers, index keys
// and generic values hold property numbers), and the reference to one stored
// object by kind and id.
#pragma once

#include <fmt/format.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace generic::trc {
class DiagWriter;
}  // namespace generic::trc

namespace v016::registry {

class ObjectType {
 public:
  // Flag bits of a kind.
  static constexpr std::uint8_t SINGLETON = 1;
  static constexpr std::uint8_t COUNTER_ID = 2;
  static constexpr std::uint8_t ACCOUNT_SCOPED = 4;
  static constexpr std::uint8_t TENANT_SCOPED = 8;

  // REQUIRES: id names a kind (see from_id for numbers from outside).
  constexpr explicit ObjectType(std::uint16_t id) : id_(id) {}

  constexpr std::uint16_t id() const { return id_; }
  // The kind's name; constant data, never empty.
  std::string_view as_str() const;
  std::uint8_t flags() const;
  // Current revision of the kind's stored form.
  std::uint8_t revision() const;

  // The kind whose name equals `name` byte for byte; nothing otherwise. The
  // text is used unchanged (no trimming, no case folding, no prefix removal).
  static std::optional<ObjectType> parse(std::string_view name);
  // The kind of a number from outside: nothing for 117 and above and for the
  // reserved number 40.
  static std::optional<ObjectType> from_id(std::uint16_t id);
  static std::uint16_t count();

  friend constexpr bool operator==(ObjectType, ObjectType) = default;
  friend constexpr auto operator<=>(ObjectType, ObjectType) = default;

 private:
  std::uint16_t id_;
};

// Removes one leading "x:" (the schema's form of a kind name) when present.
std::string_view strip_kind_prefix(std::string_view name);

class Property {
 public:
  // REQUIRES: id names a property.
  constexpr explicit Property(std::uint16_t id) : id_(id) {}
  constexpr std::uint16_t id() const { return id_; }
  // The property's name; constant data, never empty.
  std::string_view as_str() const;
  static std::uint16_t count();

  friend constexpr bool operator==(Property, Property) = default;
  friend constexpr auto operator<=>(Property, Property) = default;

 private:
  std::uint16_t id_;
};

// A stored object: its kind and its id. Shown as "<kind> with id <base-32>".
struct ObjectId {
  ObjectType object;
  std::uint64_t id;

  std::string to_string() const;
  // Diagnostic form: ObjectId { object: <Kind>, id: Id(<decimal>) }.
  void diag(generic::trc::DiagWriter& w) const;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

}  // namespace v016::registry

// Text displays: the kind's name, the property's name, and
// "<kind> with id <base-32 id>".
template <>
struct fmt::formatter<v016::registry::ObjectType> : fmt::formatter<std::string_view> {
  auto format(v016::registry::ObjectType k, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(k.as_str(), ctx);
  }
};
template <>
struct fmt::formatter<v016::registry::Property> : fmt::formatter<std::string_view> {
  auto format(v016::registry::Property p, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(p.as_str(), ctx);
  }
};
template <>
struct fmt::formatter<v016::registry::ObjectId> : fmt::formatter<std::string_view> {
  auto format(const v016::registry::ObjectId& o, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(o.to_string(), ctx);
  }
};
