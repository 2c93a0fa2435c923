// The identifier of a settings object inside the mapping engine and its pair
// with the kind name, as issues display them:
//
//   singleton   the kind alone              x:Email
//   numeric     kind "/" base-32 id         x:Domain/ba
//   named       kind "/#" name              x:Role/#admin
//   keyed       kind "/=" value             x:Setting/=key
//
// Identifiers compare by form first (in the order above), then by content.
// Numbers are written in the id alphabet "abcdefghijklmnopqrstuvwxyz792013",
// most significant digit first, without leading "a" digits.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mapping {

class ObjectId {
 public:
  struct Singleton {
    auto operator<=>(const Singleton&) const = default;
  };
  struct Named {
    std::string name;
    auto operator<=>(const Named&) const = default;
  };
  struct Keyed {
    std::string value;
    auto operator<=>(const Keyed&) const = default;
  };
  using Value = std::variant<Singleton, uint64_t, Named, Keyed>;

  ObjectId() = default;
  static ObjectId singleton() { return ObjectId(Singleton{}); }
  static ObjectId numeric(uint64_t id) { return ObjectId(id); }
  static ObjectId named(std::string name) { return ObjectId(Named{std::move(name)}); }
  static ObjectId keyed(std::string value) { return ObjectId(Keyed{std::move(value)}); }

  const Value& value() const { return value_; }
  bool is_singleton() const { return std::holds_alternative<Singleton>(value_); }
  std::optional<uint64_t> number() const;

  auto operator<=>(const ObjectId&) const = default;
  bool operator==(const ObjectId&) const = default;

 private:
  explicit ObjectId(Value value) : value_(std::move(value)) {}
  Value value_;
};

// An object: its identifier and its kind name (with the prefix "x:").
struct ObjectRef {
  ObjectId id;
  std::string kind;
  auto operator<=>(const ObjectRef&) const = default;
  bool operator==(const ObjectRef&) const = default;
};

// The display text of the pair (table above).
std::string display(const ObjectRef& object);

// The number in the id alphabet ("a" for 0, "ba" for 32).
std::string number_text(uint64_t id);

// The identifier a JSON string inside a value refers to: "#" and at least one
// more character is a named identifier; 1 to 13 characters of the id
// alphabet whose value fits 64 bits a numeric one; anything else none.
std::optional<ObjectId> parse_reference(std::string_view text);

// The pair of an object: the identifier, and `kind` with "x:" put in front
// unless it already starts with it.
ObjectRef schema_name(std::string_view kind, ObjectId id);

}  // namespace mapping
