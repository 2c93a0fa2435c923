#include "v1/utils/outbound/outbound_error.h"

#include <array>

#include "platform/http/client.h"

namespace v1::utils::outbound {
namespace {

constexpr std::array<std::string_view, 8> kMessages = {
    "Invalid URL",
    "URL scheme is not permitted",
    "URL must not contain credentials",
    "URL must contain a host",
    "Host is not a public domain name",
    "Destination is a local or reserved IP address",
    "Too many redirects",
    "HTTP client unavailable",
};

constexpr std::array<std::string_view, 8> kNames = {
    "InvalidUrl",    "InsecureScheme",   "Credentials",      "MissingHost",
    "NonPublicHost", "NonPublicAddress", "TooManyRedirects", "Unavailable",
};

}  // namespace

std::string_view message(OutboundError e) { return kMessages[static_cast<size_t>(e)]; }

std::string_view debug_name(OutboundError e) { return kNames[static_cast<size_t>(e)]; }

std::optional<OutboundError> cause_of(const platform::http::HttpError& error) {
  if (!error.cause || error.cause->code >= kMessages.size()) return std::nullopt;
  auto e = static_cast<OutboundError>(error.cause->code);
  if (error.cause->message != message(e)) return std::nullopt;
  return e;
}

}  // namespace v1::utils::outbound
