#include "generic/utils/http_headers/response_headers.h"

#include <string_view>

#include "platform/text/white_space.h"

namespace generic::utils::http_headers {
namespace {

constexpr std::size_t kMaxHeaderNameLength = 65535;

bool header_token_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool header_value_byte(unsigned char c) { return c == '\t' || (c >= 32 && c != 127); }

std::string refused_header(std::string_view reason) {
  return std::string("Invalid header found in property \"http.headers\": ").append(reason);
}

}  // namespace

std::expected<std::vector<HeaderPair>, std::string> parse_response_headers(std::span<const HeaderPair> pairs) {
  std::vector<HeaderPair> out;
  out.reserve(pairs.size());
  for (const auto& [raw_name, raw_value] : pairs) {
    const std::string_view name = platform::text::trim_white_space(raw_name);
    const std::string_view value = platform::text::trim_white_space(raw_value);
    if (name.empty() || name.size() > kMaxHeaderNameLength)
      return std::unexpected(refused_header("invalid HTTP header name"));
    std::string lower;
    lower.reserve(name.size());
    for (unsigned char c : name) {
      if (!header_token_char(c)) return std::unexpected(refused_header("invalid HTTP header name"));
      lower.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c));
    }
    for (unsigned char c : value)
      if (!header_value_byte(c)) return std::unexpected(refused_header("failed to parse header value"));
    out.emplace_back(std::move(lower), std::string(value));
  }
  return out;
}

}  // namespace generic::utils::http_headers
