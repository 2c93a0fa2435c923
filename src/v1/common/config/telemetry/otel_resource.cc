#include "v1/common/config/telemetry/otel_resource.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/codec/leb128.h"
#include "v1/common/config/telemetry/settings_hash.h"

namespace v1::common::config::telemetry {
namespace {

constexpr std::string_view kVersion = "1.0.3";
constexpr std::string_view kSdkName = "tarnwick";
// The OpenTelemetry semantic conventions' identifier of this implementation's language.
constexpr std::string_view kSdkLanguage = "cpp";
constexpr std::array<std::string_view, 7> kBuiltinKeys = {
    "service.name",          "service.namespace",      "service.version",      "service.instance.id",
    "telemetry.sdk.name",    "telemetry.sdk.language", "telemetry.sdk.version"};

void put_field(std::vector<std::uint8_t>& out, std::uint8_t tag, std::string_view bytes) {
  out.push_back(tag);
  platform::codec::put_leb128(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::string as_text(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

void put_attribute(std::vector<std::uint8_t>& list, std::string_view key, std::string_view value) {
  std::vector<std::uint8_t> any, kv;
  put_field(any, 0x0A, value);
  put_field(kv, 0x0A, key);
  put_field(kv, 0x12, as_text(any));
  put_field(list, 0x0A, as_text(kv));
}

std::string json_string(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string identity_text(const std::array<std::uint8_t, 16>& node_identity) {
  std::array<std::uint8_t, 16> b = node_identity;
  b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);
  b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 15]);
  }
  return out;
}

OtelResource OtelResource::build(const std::array<std::uint8_t, 16>& node_identity, const std::string& service_name,
                                 const std::optional<std::string>& service_namespace,
                                 const std::vector<std::pair<std::string, std::string>>& attributes) {
  OtelResource r;
  std::vector<std::uint8_t> list;
  put_attribute(list, "service.name", service_name);
  if (service_namespace && !service_namespace->empty()) put_attribute(list, "service.namespace", *service_namespace);
  put_attribute(list, "service.version", kVersion);
  put_attribute(list, "service.instance.id", identity_text(node_identity));
  put_attribute(list, "telemetry.sdk.name", kSdkName);
  put_attribute(list, "telemetry.sdk.language", kSdkLanguage);
  put_attribute(list, "telemetry.sdk.version", kVersion);
  for (const auto& [key, value] : attributes) {
    if (key.empty() || std::find(kBuiltinKeys.begin(), kBuiltinKeys.end(), key) != kBuiltinKeys.end()) continue;
    put_attribute(list, key, value);
  }
  put_field(r.resource, 0x0A, as_text(list));

  std::vector<std::uint8_t> scope;
  put_field(scope, 0x0A, kSdkName);
  put_field(scope, 0x12, kVersion);
  put_field(r.scope, 0x0A, as_text(scope));

  std::uint64_t instance = 0;
  for (int i = 7; i >= 0; --i) instance = instance << 8 | node_identity[i];
  r.instance = instance == 0 ? 1 : instance;

  std::string json = "[" + json_string(service_name) + ",";
  json += service_namespace ? json_string(*service_namespace) : "null";
  json += ",{";
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (i) json += ",";
    json += json_string(attributes[i].first) + ":" + json_string(attributes[i].second);
  }
  json += "}]";
  r.fingerprint = settings_hash(json);
  return r;
}

}  // namespace v1::common::config::telemetry
