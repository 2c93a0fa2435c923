#include "migrate/settings_conversion/registry_object_rules.h"

#include <algorithm>
#include <chrono>

#include "v1/registry/object_type.h"
#include "v1/registry/types/text_forms.h"

namespace migrate::settings_conversion {

namespace {

// The version 1 kind's name, "" when the name is none.
std::string_view rule_kind_name(std::string_view kind) {
  const auto type = v1::registry::ObjectType::parse_prefixed(kind);
  return type ? type->as_str() : std::string_view();
}

bool reads_file_member(const platform::json::Json& value, const char* member) {
  const auto it = value.find(member);
  if (it == value.end() || !it->is_object()) return false;
  const auto type = it->find("@type");
  return type != it->end() && type->is_string() && type->get_ref<const std::string&>() == "File";
}

}  // namespace

bool kind_can_expire(std::string_view kind) {
  const auto name = rule_kind_name(kind);
  return name == "AllowedIp" || name == "BlockedIp" || name == "Certificate";
}

bool certificate_reads_file(std::string_view kind, const platform::json::Json& value) {
  if (rule_kind_name(kind) != "Certificate" || !value.is_object()) return false;
  return reads_file_member(value, "certificate") || reads_file_member(value, "privateKey");
}

std::optional<std::string> expired_at(std::string_view kind, const platform::json::Json& value, int64_t now_seconds) {
  const auto name = rule_kind_name(kind);
  const char* property = nullptr;
  if (name == "AllowedIp" || name == "BlockedIp") {
    property = "expiresAt";
  } else if (name == "Certificate" && !certificate_reads_file(kind, value)) {
    property = "notValidAfter";
  }
  if (property == nullptr || !value.is_object()) return std::nullopt;
  const auto it = value.find(property);
  if (it == value.end() || !it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  const auto at = v1::registry::types::parse_datetime(text);
  if (!at) return std::nullopt;
  if (now_seconds < *at) return std::nullopt;
  return text;
}

std::optional<std::string> expired_at(std::string_view kind, const platform::json::Json& value) {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const int64_t now = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
  return expired_at(kind, value, now);
}

}  // namespace migrate::settings_conversion
