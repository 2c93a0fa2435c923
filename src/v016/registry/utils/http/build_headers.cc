#include "v016/registry/utils/http/build_headers.h"

#include "generic/registry/types/white_space.h"
#include "platform/codec/base64.h"
#include "v016/utils/http/http.h"

namespace v016::registry::utils::http {

namespace {

constexpr const char* kBadValue = "failed to parse header value";

// A token of RFC 9110: one or more of ALPHA, DIGIT and !#$%&'*+-.^_`|~.
bool valid_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// Every byte 0x20 or above but 0x7F, or a horizontal tab.
bool valid_value(std::string_view value) {
  for (char ch : value) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0x7F || (b < 0x20 && b != '\t')) return false;
  }
  return true;
}

}  // namespace

std::expected<HeaderMap, std::string> build_headers(HeaderList headers, const std::optional<std::string>& username,
                                                    const std::optional<std::string>& password,
                                                    const std::optional<std::string>& token,
                                                    const std::optional<std::string>& content_type) {
  HeaderMap map;
  if (content_type) {
    if (!valid_value(*content_type)) return std::unexpected("Invalid content type " + *content_type + ": " + kBadValue);
    map.set("content-type", *content_type);
  }
  HeaderList converted;
  converted.reserve(headers.size());
  for (auto& [name, value] : headers) {
    const auto trimmed_name = generic::registry::types::trim_white_space(name);
    if (!valid_name(trimmed_name)) return std::unexpected("Invalid header " + name + ": invalid HTTP header name");
    const auto trimmed_value = generic::registry::types::trim_white_space(value);
    if (!valid_value(trimmed_value)) return std::unexpected("Invalid value " + value + ": " + kBadValue);
    converted.emplace_back(std::string(trimmed_name), std::string(trimmed_value));
  }
  for (auto& [name, value] : converted) map.set(name, std::move(value));
  if (username && password) {
    std::string value = "Basic " + platform::codec::base64_encode(*username + ":" + *password);
    if (!valid_value(value)) return std::unexpected(std::string("Invalid basic credentials: ") + kBadValue);
    map.set("authorization", std::move(value));
  } else if (token) {
    std::string value = "Bearer " + *token;
    if (!valid_value(value)) return std::unexpected(std::string("Invalid bearer token: ") + kBadValue);
    map.set("authorization", std::move(value));
  }
  return map;
}

std::expected<platform::http::HttpClient, std::string> build_http_client(
    HeaderList headers, const std::optional<std::string>& username, const std::optional<std::string>& password,
    const std::optional<std::string>& token, const std::optional<std::string>& content_type,
    std::chrono::milliseconds timeout, bool allow_invalid_certs) {
  auto map = build_headers(std::move(headers), username, password, token, content_type);
  if (!map) return std::unexpected(map.error());
  map->set("user-agent", kUserAgent);
  auto builder = v016::utils::http::http_client_builder(allow_invalid_certs);
  if (!builder) return std::unexpected("Failed to build HTTP client: " + builder.error());
  builder->connect_timeout(timeout);
  for (const auto& [name, value] : map->entries()) builder->default_header(name, value);
  auto client = builder->build();
  if (!client) return std::unexpected("Failed to build HTTP client: " + client.error().message);
  return std::move(*client);
}

}  // namespace v016::registry::utils::http
