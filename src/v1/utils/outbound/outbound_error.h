// The refusals of the outbound destination checks, one byte each. The
// variant name is the debug form, the message the display form.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::http {
struct HttpError;
}

namespace v1::utils::outbound {

enum class OutboundError : uint8_t {
  InvalidUrl = 0,
  InsecureScheme = 1,
  Credentials = 2,
  MissingHost = 3,
  NonPublicHost = 4,
  NonPublicAddress = 5,
  TooManyRedirects = 6,
  Unavailable = 7,
};

// "Invalid URL", "URL scheme is not permitted", ... "HTTP client unavailable".
std::string_view message(OutboundError e);
// The variant name ("InvalidUrl", ...).
std::string_view debug_name(OutboundError e);

// The OutboundError a failed request carries as its cause (a refused
// redirect target or a refused destination address), if any.
std::optional<OutboundError> cause_of(const platform::http::HttpError& error);

}  // namespace v1::utils::outbound

template <>
struct fmt::formatter<v1::utils::outbound::OutboundError> : fmt::formatter<std::string_view> {
  auto format(v1::utils::outbound::OutboundError e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(v1::utils::outbound::message(e), ctx);
  }
};
