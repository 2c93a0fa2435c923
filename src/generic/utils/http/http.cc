#include "generic/utils/http/http.h"

namespace generic::utils::http {

using platform::http::RootStore;
using platform::http::TlsClientConfig;

std::expected<TlsClientConfigs, std::string> make_tls_client_configs(const LoadedRoots& roots) {
  if (!roots) return std::unexpected(std::string(kFailedToLoadVerifier));
  TlsClientConfig verifying;
  verifying.verify_server = true;
  verifying.roots = *roots;
  verifying.alpn = {"h2", "http/1.1"};
  verifying.tls13_cipher_suites = kTableTls13CipherSuites;
  verifying.tls12_cipher_suites = kTableTls12CipherSuites;
  verifying.groups = kTableGroups;
  verifying.signature_algorithms = kTableSignatureSchemes;
  TlsClientConfig accepting = verifying;
  accepting.verify_server = false;
  accepting.roots = nullptr;
  TlsClientConfig verifying_h1 = verifying;
  verifying_h1.alpn = {"http/1.1"};
  TlsClientConfig accepting_h1 = accepting;
  accepting_h1.alpn = {"http/1.1"};
  return TlsClientConfigs{verifying, verifying_h1, accepting, accepting_h1};
}

std::expected<TlsClientConfig, std::string> make_tls_connector_config(bool allow_invalid_certs,
                                                                      const LoadedRoots& roots) {
  TlsClientConfig config;
  if (allow_invalid_certs) {
    config.verify_server = false;
    config.signature_algorithms = kDummyVerifierSignatureSchemes;
    return config;
  }
  if (!roots) return std::unexpected("Failed to build platform verifier: " + roots.error());
  config.roots = *roots;
  return config;
}

std::expected<platform::http::HttpClientBuilder, std::string> builder_from(
    const std::expected<TlsClientConfigs, std::string>& table, bool allow_invalid_certs) {
  if (!table) return std::unexpected(table.error());
  platform::http::HttpClientBuilder builder;
  builder.tls((*table)[allow_invalid_certs ? 2 : 0]);
  return builder;
}

const std::expected<TlsClientConfigs, std::string>& build_tls_client_config() {
  static const std::expected<TlsClientConfigs, std::string> table = make_tls_client_configs(RootStore::load_system());
  return table;
}

std::expected<platform::http::HttpClientBuilder, std::string> http_client_builder(bool allow_invalid_certs) {
  return builder_from(build_tls_client_config(), allow_invalid_certs);
}

std::expected<TlsClientConfig, std::string> build_tls_connector_config(bool allow_invalid_certs) {
  if (allow_invalid_certs) return make_tls_connector_config(true, std::unexpected(std::string()));
  return make_tls_connector_config(false, RootStore::load_system());
}

}  // namespace generic::utils::http
