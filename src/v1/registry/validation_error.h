// One finding of a validator: which property failed and how. A validator
// returns its findings as a list, in the order in which it found them; an
// empty list means the object is valid.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "v1/registry/property.h"

namespace generic::trc {
class DiagWriter;
}  // namespace generic::trc

namespace v1::registry {

struct ValidationError {
  enum class Kind : std::uint8_t { Invalid, Required, MaxLength, MinLength, MaxValue, MinValue };

  Kind kind;
  Property property;
  std::string text;                // Invalid: the rejected value or a short reason
  std::uint64_t length_limit = 0;  // MaxLength, MinLength
  std::int64_t value_limit = 0;    // MaxValue, MinValue

  static ValidationError invalid(Property p, std::string text) {
    return {Kind::Invalid, p, std::move(text), 0, 0};
  }
  static ValidationError required(Property p) { return {Kind::Required, p, {}, 0, 0}; }
  static ValidationError max_length(Property p, std::uint64_t n) { return {Kind::MaxLength, p, {}, n, 0}; }
  static ValidationError min_length(Property p, std::uint64_t n) { return {Kind::MinLength, p, {}, n, 0}; }
  static ValidationError max_value(Property p, std::int64_t n) { return {Kind::MaxValue, p, {}, 0, n}; }
  static ValidationError min_value(Property p, std::int64_t n) { return {Kind::MinValue, p, {}, 0, n}; }

  // One line: "Invalid value '<text>' for property '<name>'", "Property
  // '<name>' is required", "Property '<name>' exceeds maximum length of <n>",
  // and so on. The text of Invalid is inserted unchanged.
  std::string to_string() const;
  // Diagnostic form, each kind a record of its fields: Required { property:
  // Name }, Invalid { property: Name, value: "x" }, MaxLength { property:
  // Name, required: 255 }, MinValue { property: Port, required: -1 }.
  void diag(generic::trc::DiagWriter& w) const;

  friend bool operator==(const ValidationError&, const ValidationError&) = default;
};

using ValidationErrors = std::vector<ValidationError>;

// "Validation error: " followed by every finding's line, each followed by
// ", "; the empty text for an empty list.
std::string validation_failure_text(std::span<const ValidationError> errors);

}  // namespace v1::registry
