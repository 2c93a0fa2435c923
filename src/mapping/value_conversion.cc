#include "mapping/value_conversion.h"

#include <limits>
#include <string>

#include "platform/text/decimal.h"
#include "platform/text/white_space.h"

namespace mapping {

using platform::json::Json;

std::optional<uint64_t> string_to_unsigned(std::string_view text) {
  text = platform::text::trim_white_space(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  auto number = platform::text::parse_decimal_digits(text, std::numeric_limits<uint64_t>::max());
  if (!number) return std::nullopt;
  return *number;
}

ConversionResult apply_conversion(Conversion conversion, Json& value) {
  if (value.is_null() && conversion != Conversion::string_to_public_optional) return ConversionResult::unchanged;
  switch (conversion) {
    case Conversion::compatible: return ConversionResult::unchanged;
    case Conversion::string_to_unsigned: {
      if (!value.is_string()) return ConversionResult::unchanged;
      const auto number = string_to_unsigned(value.get_ref<const std::string&>());
      if (!number) return ConversionResult::failed;
      value = *number;
      return ConversionResult::converted;
    }
    case Conversion::unsigned_to_string:
      if (!value.is_number()) return ConversionResult::unchanged;
      value = value.dump();
      return ConversionResult::converted;
    case Conversion::scalar_to_set: {
      if (!value.is_string()) return ConversionResult::unchanged;
      Json set = Json::object();
      set[value.get<std::string>()] = true;
      value = std::move(set);
      return ConversionResult::converted;
    }
    case Conversion::set_to_scalar:
      if (!value.is_object()) return ConversionResult::unchanged;
      value = value.empty() ? Json(nullptr) : Json(value.begin().key());
      return ConversionResult::converted;
    case Conversion::string_to_public_optional:
      if (value.is_null()) {
        value = Json{{"@type", "None"}};
      } else if (value.is_string()) {
        value = Json{{"@type", "Value"}, {"value", value}};
      } else {
        return ConversionResult::unchanged;
      }
      return ConversionResult::converted;
  }
  return ConversionResult::unchanged;
}

}  // namespace mapping
