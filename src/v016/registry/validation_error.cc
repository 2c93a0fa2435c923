#include "v016/registry/validation_error.h"

#include <fmt/format.h>

namespace v016::registry {

std::string ValidationError::to_string() const {
  const std::string_view p = property.as_str();
  switch (kind) {
    case Kind::Required: return fmt::format("Property '{}' is required", p);
    case Kind::Invalid: return fmt::format("Invalid value '{}' for property '{}'", value, p);
    case Kind::MinLength: return fmt::format("Property '{}' is below minimum length of {}", p, limit);
    case Kind::MaxLength: return fmt::format("Property '{}' exceeds maximum length of {}", p, limit);
    case Kind::MinValue: return fmt::format("Property '{}' is below minimum value of {}", p, limit);
    case Kind::MaxValue: return fmt::format("Property '{}' exceeds maximum value of {}", p, limit);
  }
  return {};
}

}  // namespace v016::registry
