#include "mapping/object_id.h"

#include <array>

#include <fmt/format.h>

#include "generic/codec/base32_custom.h"

namespace mapping {

namespace base32 = generic::codec::base32_custom;

std::optional<uint64_t> ObjectId::number() const {
  if (const auto* n = std::get_if<uint64_t>(&value_)) return *n;
  return std::nullopt;
}

std::string number_text(uint64_t id) {
  std::array<char, 13> buffer;
  return std::string(base32::write_number(id, buffer));
}

std::string display(const ObjectRef& object) {
  struct Visitor {
    const std::string& kind;
    std::string operator()(const ObjectId::Singleton&) const { return kind; }
    std::string operator()(uint64_t id) const { return fmt::format("{}/{}", kind, number_text(id)); }
    std::string operator()(const ObjectId::Named& n) const { return fmt::format("{}/#{}", kind, n.name); }
    std::string operator()(const ObjectId::Keyed& k) const { return fmt::format("{}/={}", kind, k.value); }
  };
  return std::visit(Visitor{object.kind}, object.id.value());
}

std::optional<ObjectId> parse_reference(std::string_view text) {
  if (text.size() >= 2 && text.front() == '#') return ObjectId::named(std::string(text.substr(1)));
  if (text.empty() || text.size() > 13) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    const auto digit = base32::digit_value(c);
    if (!digit) return std::nullopt;
    if (value >> 59 != 0) return std::nullopt;  // a sixth more bit would not fit
    value = (value << 5) | *digit;
  }
  return ObjectId::numeric(value);
}

ObjectRef schema_name(std::string_view kind, ObjectId id) {
  return ObjectRef{std::move(id), kind.starts_with("x:") ? std::string(kind) : fmt::format("x:{}", kind)};
}

}  // namespace mapping
