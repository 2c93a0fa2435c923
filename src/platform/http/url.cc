#include "platform/http/url.h"

#include <curl/curl.h>

#include <memory>

#include "platform/text/ascii.h"

namespace platform::http {
namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::string part(CURLU* u, CURLUPart which, unsigned flags) {
  char* value = nullptr;
  if (curl_url_get(u, which, &value, flags) != CURLUE_OK || value == nullptr) return {};
  std::string out(value);
  curl_free(value);
  return out;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  std::unique_ptr<CURLU, UrlHandleDeleter> u(curl_url());
  if (!u) return std::nullopt;
  const std::string input(text);
  if (input.find('\0') != std::string::npos) return std::nullopt;
  if (curl_url_set(u.get(), CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  Url url;
  url.text = part(u.get(), CURLUPART_URL, 0);
  url.scheme = platform::text::ascii_lowercase(part(u.get(), CURLUPART_SCHEME, 0));
  url.user = part(u.get(), CURLUPART_USER, CURLU_URLDECODE);
  url.password = part(u.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
  url.host = platform::text::ascii_lowercase(part(u.get(), CURLUPART_HOST, 0));
  if (url.host.size() >= 2 && url.host.front() == '[' && url.host.back() == ']') {
    url.host = url.host.substr(1, url.host.size() - 2);
    // A zone id ("%25eth0") is not part of the address.
    if (auto pct = url.host.find('%'); pct != std::string::npos) url.host.resize(pct);
  }
  std::string port = part(u.get(), CURLUPART_PORT, 0);
  if (!port.empty()) url.port = static_cast<uint16_t>(std::stoul(port));
  return url;
}

}  // namespace platform::http
