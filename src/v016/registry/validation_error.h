// One finding of a validator: what is wrong and with which property.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "v016/registry/object_type.h"

namespace v016::registry {

struct ValidationError {
  enum class Kind : std::uint8_t { Required, Invalid, MinLength, MaxLength, MinValue, MaxValue };

  Kind kind;
  Property property;
  std::string value;        // Invalid: the offending value as text
  std::uint64_t limit = 0;  // the bounds

  static ValidationError required(Property p) { return {Kind::Required, p, {}, 0}; }
  static ValidationError invalid(Property p, std::string v) { return {Kind::Invalid, p, std::move(v), 0}; }
  static ValidationError min_length(Property p, std::uint64_t n) { return {Kind::MinLength, p, {}, n}; }
  static ValidationError max_length(Property p, std::uint64_t n) { return {Kind::MaxLength, p, {}, n}; }
  static ValidationError min_value(Property p, std::uint64_t n) { return {Kind::MinValue, p, {}, n}; }
  static ValidationError max_value(Property p, std::uint64_t n) { return {Kind::MaxValue, p, {}, n}; }

  // "Property 'name' is required", "Invalid value 'v' for property 'name'",
  // "Property 'name' is below minimum length of 1", and so on.
  std::string to_string() const;
  // Diagnostic form, each kind a record of its fields: Required { property:
  // Name }, Invalid { property: Name, value: "x" }, MaxLength { property:
  // Name, required: 255 }; the value limits are signed.
  void diag(generic::trc::DiagWriter& w) const;

  friend bool operator==(const ValidationError&, const ValidationError&) = default;
};

using ValidationErrors = std::vector<ValidationError>;

}  // namespace v016::registry
