#include "v1/registry/validation_error.h"

#include <fmt/format.h>

namespace v1::registry {

std::string ValidationError::to_string() const {
  const std::string_view p = property.as_str();
  switch (kind) {
    case Kind::Invalid: return fmt::format("Invalid value '{}' for property '{}'", text, p);
    case Kind::Required: return fmt::format("Property '{}' is required", p);
    case Kind::MaxLength: return fmt::format("Property '{}' exceeds maximum length of {}", p, length_limit);
    case Kind::MinLength: return fmt::format("Property '{}' is below minimum length of {}", p, length_limit);
    case Kind::MaxValue: return fmt::format("Property '{}' exceeds maximum value of {}", p, value_limit);
    case Kind::MinValue: return fmt::format("Property '{}' is below minimum value of {}", p, value_limit);
  }
  return {};
}

std::string validation_failure_text(std::span<const ValidationError> errors) {
  if (errors.empty()) return {};
  std::string out = "Validation error: ";
  for (const auto& e : errors) {
    out += e.to_string();
    out += ", ";
  }
  return out;
}

}  // namespace v1::registry
