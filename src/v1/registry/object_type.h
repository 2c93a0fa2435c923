// The kinds of version 1 registry objects. A kind is a fixed 16-bit number (a
// storage format: every registry record key starts with it) with a name and a
// 16-bit flag word telling how objects of the kind are identified, scoped and
// stored.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace v1::registry {

class ObjectType {
 public:
  // Flag bits with a meaning here; the bits 0x0020 to 0x0200 are carried
  // but never tested.
  static constexpr std::uint16_t SINGLETON = 0x0001;
  static constexpr std::uint16_t COUNTER_IDS = 0x0002;
  static constexpr std::uint16_t PER_ACCOUNT = 0x0004;
  static constexpr std::uint16_t TENANT = 0x0008;
  static constexpr std::uint16_t NOT_STORED = 0x0010;

  // The fixed object id of a singleton kind's one object.
  static constexpr std::uint64_t kSingletonId = 20080258862541ULL;  // 0x12434CB24DCD

  // REQUIRES: id names a kind (see from_id for numbers from outside).
  constexpr explicit ObjectType(std::uint16_t id) : id_(id) {}

  constexpr std::uint16_t id() const { return id_; }
  // The kind's name without prefix; constant data, never empty.
  std::string_view as_str() const;
  // The schema form of the name: "x:" followed by as_str().
  std::string schema_name() const;
  std::uint16_t flags() const;
  bool has_flag(std::uint16_t bit) const { return (flags() & bit) != 0; }

  // The kind whose name equals `name` byte for byte; nothing otherwise. The
  // text is used unchanged: no prefix removal, trimming or case folding.
  static std::optional<ObjectType> parse(std::string_view name);
  // parse() of a schema-form name: one leading "x:" is removed first.
  static std::optional<ObjectType> parse_prefixed(std::string_view name);
  // The kind of a number from outside: nothing for the reserved number 40
  // and for 124 and above.
  static std::optional<ObjectType> from_id(std::uint16_t id);
  // One past the highest kind number (124).
  static std::uint16_t count();

  friend constexpr bool operator==(ObjectType, ObjectType) = default;
  friend constexpr auto operator<=>(ObjectType, ObjectType) = default;

 private:
  std::uint16_t id_;
};

// Removes one leading "x:" (the schema form of a kind name) when the text
// begins with it; the rest is returned unchanged.
constexpr std::string_view strip_kind_prefix(std::string_view name) {
  if (name.size() >= 2 && name[0] == 'x' && name[1] == ':') name.remove_prefix(2);
  return name;
}

}  // namespace v1::registry
