// The header map and HTTP client of a settings object's HTTP service, with
// the password or token that its `httpAuth` names resolved first.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "v016/registry/schema/shared.h"
#include "v016/registry/utils/http/build_headers.h"

namespace v016::registry::utils::http {

// Resolves the Basic password or the bearer token (its error text is
// returned unchanged) and builds the header map.
std::expected<v016::registry::utils::http::HeaderMap, std::string> authorized_headers(
    const schema::HttpAuth& auth, v016::registry::utils::http::HeaderList headers,
    const std::optional<std::string>& content_type);

// As authorized_headers, then the client with the connect timeout and the
// certificate policy.
std::expected<platform::http::HttpClient, std::string> authorized_client(
    const schema::HttpAuth& auth, v016::registry::utils::http::HeaderList headers,
    const std::optional<std::string>& content_type, types::Duration timeout, bool allow_invalid_certs);

}  // namespace v016::registry::utils::http
