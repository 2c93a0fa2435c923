// HTTP header lists of settings (name and value texts as configured): names
// must be HTTP tokens (kept in lower case, as HTTP clients hold them),
// values free of control bytes other than tab. Both are trimmed of Unicode
// white space first.
#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace v1::common::config {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The validated pairs in order, or the text of the first invalid pair:
// "Invalid header {name}: invalid HTTP header name" or
// "Invalid value {value}: failed to parse header value".
std::expected<HeaderList, std::string> parse_header_list(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace v1::common::config
