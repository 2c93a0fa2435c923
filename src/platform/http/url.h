// A parsed absolute URL (libcurl's URL parser). The scheme and host come out
// lower-case; an IPv6 host has no brackets; user name and password are
// percent-decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

struct Url {
  std::string text;  // the normalised URL
  std::string scheme;
  std::string user;
  std::string password;
  std::string host;  // empty when the URL has none
  std::optional<uint16_t> port;

  // Nothing when `text` is not an absolute URL.
  static std::optional<Url> parse(std::string_view text);
};

}  // namespace platform::http
