// TLS set-up of the outbound HTTP clients and TLS connectors of the version
// 0.16 server code: the same four-entry table as version 1 (see
// generic/utils/http/http.h), built once per process for this version, plus a
// ready default client.
#pragma once

#include <expected>
#include <string>

#include "generic/utils/http/http.h"
#include "platform/http/client.h"

namespace v016::utils::http {

using generic::utils::http::TlsClientConfigs;

const std::expected<TlsClientConfigs, std::string>& build_tls_client_config();

std::expected<platform::http::HttpClientBuilder, std::string> http_client_builder(bool allow_invalid_certs);

// The builder of http_client_builder(false), built without further settings;
// when that fails, the HTTP library's plain default client.
std::expected<platform::http::HttpClient, platform::http::HttpError> default_http_client();

std::expected<platform::http::TlsClientConfig, std::string> build_tls_connector_config(bool allow_invalid_certs);

}  // namespace v016::utils::http
