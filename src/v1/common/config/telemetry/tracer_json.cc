#include "v1/common/config/telemetry/tracer_json.h"

#include <nlohmann/json.hpp>

namespace v1::common::config::telemetry {
namespace {

std::string str(std::string_view s) {
  return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void JsonObjectWriter::raw_member(std::string_view key, std::string_view json) {
  if (text_.size() > 1) text_.push_back(',');
  text_ += str(key);
  text_.push_back(':');
  text_.append(json);
}

void write_level(JsonObjectWriter& w, std::uint8_t level) {
  static constexpr std::string_view kNames[] = {"error", "warn", "info", "debug", "trace"};
  w.raw_member("level", str(kNames[level < 5 ? level : 4]));
}

void write_events(JsonObjectWriter& w, std::span<const v1::trc::EventType> events) {
  std::string obj = "{";
  for (std::size_t i = 0; i < events.size(); ++i) obj += (i ? "," : "") + str(events[i].name()) + ":true";
  w.raw_member("events", obj + "}");
}

void write_events_policy(JsonObjectWriter& w, std::uint8_t policy) {
  w.raw_member("eventsPolicy", policy == 0 ? "\"include\"" : "\"exclude\"");
}

void write_http_headers(JsonObjectWriter& w, const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string obj = "{";
  for (std::size_t i = 0; i < headers.size(); ++i)
    obj += (i ? "," : "") + str(headers[i].first) + ":" + str(headers[i].second);
  w.raw_member("httpHeaders", obj + "}");
}

std::string write_secret_key(const SecretKey& key) {
  switch (key.kind) {
    case SecretKey::Kind::Value: return R"({"@type":"Value","secret":)" + str(key.text) + "}";
    case SecretKey::Kind::EnvironmentVariable:
      return R"({"@type":"EnvironmentVariable","variableName":)" + str(key.text) + "}";
    case SecretKey::Kind::File: return R"({"@type":"File","filePath":)" + str(key.text) + "}";
  }
  return "{}";
}

void write_http_auth(JsonObjectWriter& w, const HttpAuth& auth) {
  switch (auth.kind) {
    case HttpAuth::Kind::Unauthenticated: w.raw_member("httpAuth", R"({"@type":"Unauthenticated"})"); return;
    case HttpAuth::Kind::Basic:
      w.raw_member("httpAuth", R"({"@type":"Basic","username":)" + str(auth.username) +
                                   ",\"secret\":" + write_secret_key(auth.secret) + "}");
      return;
    case HttpAuth::Kind::Bearer:
      w.raw_member("httpAuth", R"({"@type":"Bearer","bearerToken":)" + write_secret_key(auth.secret) + "}");
      return;
  }
}

}  // namespace v1::common::config::telemetry
