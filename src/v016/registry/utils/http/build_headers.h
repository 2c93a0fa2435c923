// The header map and the HTTP client of a service that the settings name:
// extra headers, an optional content type and the authorization header, all
// checked before use, and a client that sends them with every request.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/client.h"
#include "v016/registry/utils/http/header_map.h"

namespace v016::registry::utils::http {

// The stored header list of a settings object, in stored order.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kUserAgent = "Tarnwick/1.0.0";

// Builds the header map: the content type, then every pair of the list
// (trimmed and checked; a later name replaces an earlier one), then the
// authorization ("Basic " + base64 of "user:password" when both are given,
// else "Bearer " + token). Errors: "Invalid content type {}: {}",
// "Invalid header {}: invalid HTTP header name", "Invalid value {}: failed to
// parse header value", "Invalid basic credentials: {}", "Invalid bearer
// token: {}".
std::expected<HeaderMap, std::string> build_headers(HeaderList headers, const std::optional<std::string>& username,
                                                    const std::optional<std::string>& password,
                                                    const std::optional<std::string>& token,
                                                    const std::optional<std::string>& content_type);

// build_headers, then the user agent "Tarnwick/1.0.0", the connect timeout
// and the certificate policy. Error: "Failed to build HTTP client: {}".
std::expected<platform::http::HttpClient, std::string> build_http_client(
    HeaderList headers, const std::optional<std::string>& username, const std::optional<std::string>& password,
    const std::optional<std::string>& token, const std::optional<std::string>& content_type,
    std::chrono::milliseconds timeout, bool allow_invalid_certs);

}  // namespace v016::registry::utils::http
