#include "v016/registry/validation_error.h"

#include <fmt/format.h>

#include "generic/trc/diag.h"

namespace v016::registry {

std::string ValidationError::to_string() const {
  const std::string_view p = property.as_str();
  switch (kind) {
    case Kind::Required: return fmt::format("Property '{}' is required", p);
    case Kind::Invalid: return fmt::format("Invalid value '{}' for property '{}'", value, p);
    case Kind::MinLength: return fmt::format("Property '{}' is below minimum length of {}", p, limit);
    case Kind::MaxLength: return fmt::format("Property '{}' exceeds maximum length of {}", p, limit);
    // Value bounds are signed numbers kept in the unsigned field.
    case Kind::MinValue:
      return fmt::format("Property '{}' is below minimum value of {}", p, static_cast<std::int64_t>(limit));
    case Kind::MaxValue:
      return fmt::format("Property '{}' exceeds maximum value of {}", p, static_cast<std::int64_t>(limit));
  }
  return {};
}

void ValidationError::diag(generic::trc::DiagWriter& w) const {
  const auto open = [&](std::string_view name) -> generic::trc::DiagWriter& {
    return w.open_record(name).field("property").identifier(property.as_str());
  };
  switch (kind) {
    case Kind::Invalid: open("Invalid").field("value").text(value); break;
    case Kind::Required: open("Required"); break;
    case Kind::MaxLength: open("MaxLength").field("required").uint(limit); break;
    case Kind::MinLength: open("MinLength").field("required").uint(limit); break;
    // Value bounds are signed numbers kept in the unsigned field.
    case Kind::MaxValue: open("MaxValue").field("required").sint(static_cast<std::int64_t>(limit)); break;
    case Kind::MinValue: open("MinValue").field("required").sint(static_cast<std::int64_t>(limit)); break;
  }
  w.close();
}

}  // namespace v016::registry
