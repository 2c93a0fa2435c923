#include "v1/registry/validation_error.h"

#include <fmt/format.h>

#include "generic/trc/diag.h"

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

void ValidationError::diag(generic::trc::DiagWriter& w) const {
  const auto open = [&](std::string_view name) -> generic::trc::DiagWriter& {
    return w.open_record(name).field("property").identifier(property.as_str());
  };
  switch (kind) {
    case Kind::Invalid: open("Invalid").field("value").text(text); break;
    case Kind::Required: open("Required"); break;
    case Kind::MaxLength: open("MaxLength").field("required").uint(length_limit); break;
    case Kind::MinLength: open("MinLength").field("required").uint(length_limit); break;
    case Kind::MaxValue: open("MaxValue").field("required").sint(value_limit); break;
    case Kind::MinValue: open("MinValue").field("required").sint(value_limit); break;
  }
  w.close();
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
