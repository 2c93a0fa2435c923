#include "v1/registry/utils/http/headers.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include <fmt/format.h>

#include "generic/registry/types/white_space.h"
#include "generic/trc/leaf_text.h"
#include "generic/utils/http/http.h"

namespace v1::registry::utils::http {

namespace {

using generic::registry::types::trim_white_space;

constexpr std::string_view kBadValue = "failed to parse header value";
constexpr std::string_view kBadName = "invalid HTTP header name";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_token_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_field_name(std::string_view name) {
  if (name.empty() || name.size() > 65535) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

bool is_field_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 32 && c != 127);
  });
}

std::string lower_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = lower(c);
  return out;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower(x) == lower(y);
         });
}

}  // namespace

void HeaderMap::insert(std::string name, std::string value) {
  name = lower_name(name);
  std::erase_if(entries_, [&](const auto& e) { return e.first == name; });
  entries_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string_view> HeaderMap::find(std::string_view name) const {
  for (const auto& [n, v] : entries_)
    if (same_name(n, name)) return std::string_view(v);
  return std::nullopt;
}

std::expected<HeaderMap, std::string> build_headers(HeaderList headers, std::optional<std::string_view> username,
                                                    std::optional<std::string_view> secret,
                                                    std::optional<std::string_view> bearer_token,
                                                    std::optional<std::string_view> content_type) {
  HeaderMap map;
  if (content_type) {
    if (!is_field_value(*content_type))
      return std::unexpected(fmt::format("Invalid content type {}: {}", *content_type, kBadValue));
    map.insert("content-type", std::string(*content_type));
  }

  // Every pair is checked before the first is inserted.
  HeaderList converted;
  converted.reserve(headers.size());
  for (const auto& [name, value] : headers) {
    const std::string_view n = trim_white_space(name);
    if (!is_field_name(n)) return std::unexpected(fmt::format("Invalid header {}: {}", name, kBadName));
    const std::string_view v = trim_white_space(value);
    if (!is_field_value(v)) return std::unexpected(fmt::format("Invalid value {}: {}", value, kBadValue));
    converted.emplace_back(std::string(n), std::string(v));
  }
  for (auto& [n, v] : converted) map.insert(std::move(n), std::move(v));

  if (username && secret) {
    std::string credentials = fmt::format("{}:{}", *username, *secret);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(credentials.data());
    map.insert("authorization", "Basic " + generic::trc::base64_text({bytes, credentials.size()}));
    std::fill(credentials.begin(), credentials.end(), '\0');
  } else if (bearer_token) {
    if (!is_field_value(*bearer_token)) return std::unexpected(fmt::format("Invalid bearer token: {}", kBadValue));
    map.insert("authorization", fmt::format("Bearer {}", *bearer_token));
  }
  return map;
}

std::expected<platform::http::HttpClient, std::string> build_registry_http_client(
    HeaderList headers, std::optional<std::string_view> username, std::optional<std::string_view> secret,
    std::optional<std::string_view> bearer_token, std::optional<std::string_view> content_type,
    types::Duration timeout, bool allow_invalid_certs) {
  auto map = build_headers(std::move(headers), username, secret, bearer_token, content_type);
  if (!map) return std::unexpected(std::move(map.error()));
  map->insert("user-agent", std::string(kUserAgent));

  auto builder = generic::utils::http::http_client_builder(allow_invalid_certs);
  if (!builder) return std::unexpected(fmt::format("Failed to build HTTP client: {}", builder.error()));
  builder->connect_timeout(std::chrono::milliseconds(timeout.millis()));
  for (const auto& [n, v] : map->entries()) builder->default_header(n, v);
  auto client = builder->build();
  if (!client) return std::unexpected(fmt::format("Failed to build HTTP client: {}", client.error().message));
  return std::move(*client);
}

}  // namespace v1::registry::utils::http
