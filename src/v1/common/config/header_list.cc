#include "v1/common/config/header_list.h"

#include <fmt/format.h>
#include <string_view>

#include "platform/text/white_space.h"

namespace v1::common::config {
namespace {

bool is_token_char(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

}  // namespace

std::expected<HeaderList, std::string> parse_header_list(const std::vector<std::pair<std::string, std::string>>& pairs) {
  HeaderList out;
  out.reserve(pairs.size());
  for (const auto& [name, value] : pairs) {
    std::string_view n = platform::text::trim_white_space(name);
    bool name_ok = !n.empty();
    std::string lowered;
    for (unsigned char c : n) {
      name_ok = name_ok && is_token_char(c);
      lowered.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c));
    }
    if (!name_ok) return std::unexpected(fmt::format("Invalid header {}: invalid HTTP header name", name));
    std::string_view v = platform::text::trim_white_space(value);
    for (unsigned char c : v)
      if ((c < 32 && c != '\t') || c == 127)
        return std::unexpected(fmt::format("Invalid value {}: failed to parse header value", value));
    out.emplace_back(std::move(lowered), std::string(v));
  }
  return out;
}

}  // namespace v1::common::config
