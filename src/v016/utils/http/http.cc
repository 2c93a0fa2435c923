#include "v016/utils/http/http.h"

namespace v016::utils::http {

const std::expected<TlsClientConfigs, std::string>& build_tls_client_config() {
  static const std::expected<TlsClientConfigs, std::string> table =
      generic::utils::http::make_tls_client_configs(platform::http::RootStore::load_system());
  return table;
}

std::expected<platform::http::HttpClientBuilder, std::string> http_client_builder(bool allow_invalid_certs) {
  return generic::utils::http::builder_from(build_tls_client_config(), allow_invalid_certs);
}

std::expected<platform::http::HttpClient, platform::http::HttpError> default_http_client() {
  if (auto builder = http_client_builder(false)) {
    if (auto client = builder->build()) return client;
  }
  return platform::http::HttpClientBuilder().build();
}

std::expected<platform::http::TlsClientConfig, std::string> build_tls_connector_config(bool allow_invalid_certs) {
  return generic::utils::http::build_tls_connector_config(allow_invalid_certs);
}

}  // namespace v016::utils::http
