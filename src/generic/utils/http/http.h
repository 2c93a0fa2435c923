// TLS set-up of the outbound HTTP clients and TLS connectors of the server
// code of both versions (version 0.16 keeps a table of its own, built by the
// same steps). One process-wide table of four TLS client configurations is
// built on first use and shared by every client (so the system's root
// certificates are loaded once); each user takes its own copy of an entry:
//
//   entry  server certificate check     ALPN offered
//   0      system roots                 "h2", "http/1.1"
//   1      system roots                 "http/1.1"
//   2      none (allow invalid certs)   "h2", "http/1.1"
//   3      none (allow invalid certs)   "http/1.1"
//
// A caller picks (allow_invalid_certs ? 2 : 0), plus 1 for HTTP/1.1 only.
// Certificate checks are switched off only by the caller's explicit flag.
// All four offer TLS 1.3 and 1.2 with the same cipher suites, key-exchange
// groups and signature schemes (the k*Table* lists below). The hybrid group
// X25519MLKEM768 and the ML-DSA signature schemes are not offered: OpenSSL
// 3.0 has neither.
#pragma once

#include <array>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/client.h"
#include "platform/http/tls.h"

namespace generic::utils::http {

using TlsClientConfigs = std::array<platform::http::TlsClientConfig, 4>;

// Three TLS 1.3 suites (two AES-GCM, then ChaCha20-Poly1305) and six TLS 1.2
// suites, all with ECDHE key exchange and an AEAD cipher.
inline constexpr std::string_view kTableTls13CipherSuites =
    "TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256";
inline constexpr std::string_view kTableTls12CipherSuites =
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-CHACHA20-POLY1305";
// X25519, secp256r1, secp384r1.
inline constexpr std::string_view kTableGroups = "X25519:P-256:P-384";
// The schemes the table's verifiers check, in order of preference.
inline constexpr std::string_view kTableSignatureSchemes =
    "ecdsa_secp384r1_sha384:ecdsa_secp256r1_sha256:ecdsa_secp521r1_sha512:ed25519:"
    "rsa_pss_rsae_sha512:rsa_pss_rsae_sha384:rsa_pss_rsae_sha256:"
    "rsa_pkcs1_sha512:rsa_pkcs1_sha384:rsa_pkcs1_sha256";

// The signature schemes a connector that accepts any certificate offers:
// rsa_pkcs1_sha1, ecdsa_sha1, rsa_pkcs1_sha256, ecdsa_secp256r1_sha256,
// rsa_pkcs1_sha384, ecdsa_secp384r1_sha384, rsa_pkcs1_sha512,
// ecdsa_secp521r1_sha512, rsa_pss_rsae_sha256/384/512, ed25519, ed448.
// OpenSSL's default security level (1 and above) leaves the two SHA-1
// schemes out of the hello; the level is not lowered for them.
inline constexpr std::string_view kDummyVerifierSignatureSchemes =
    "RSA+SHA1:ECDSA+SHA1:RSA+SHA256:ECDSA+SHA256:RSA+SHA384:ECDSA+SHA384:RSA+SHA512:ECDSA+SHA512:"
    "rsa_pss_rsae_sha256:rsa_pss_rsae_sha384:rsa_pss_rsae_sha512:ed25519:ed448";

inline constexpr std::string_view kFailedToLoadVerifier = "Failed to load the platform certificate verifier";

// The process-wide table, built by the first caller under a one-time guard
// (concurrent first callers wait and share the result). Fails with "Failed to
// load the platform certificate verifier" when the system's roots cannot be
// loaded; no client can then be built.
const std::expected<TlsClientConfigs, std::string>& build_tls_client_config();

// A new builder with the HTTP library's defaults whose TLS configuration is a
// copy of entry 0 (false) or 2 (true). Nothing else is set.
std::expected<platform::http::HttpClientBuilder, std::string> http_client_builder(bool allow_invalid_certs);

// A TLS configuration for non-HTTP connectors (outbound TLS, PostgreSQL): no
// ALPN; true accepts any certificate and offers the signature schemes above,
// false checks against freshly loaded system roots, failing with "Failed to
// build platform verifier: " and the loader's text.
std::expected<platform::http::TlsClientConfig, std::string> build_tls_connector_config(bool allow_invalid_certs);

// The building steps behind the functions above, given the outcome of
// loading the roots.
using LoadedRoots = std::expected<std::shared_ptr<const platform::http::RootStore>, std::string>;
std::expected<TlsClientConfigs, std::string> make_tls_client_configs(const LoadedRoots& roots);
std::expected<platform::http::TlsClientConfig, std::string> make_tls_connector_config(bool allow_invalid_certs,
                                                                                     const LoadedRoots& roots);
std::expected<platform::http::HttpClientBuilder, std::string> builder_from(
    const std::expected<TlsClientConfigs, std::string>& table, bool allow_invalid_certs);

}  // namespace generic::utils::http
