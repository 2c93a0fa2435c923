// TLS settings of an outbound client: whether the server certificate is
// checked, against which trusted roots, which application protocols (ALPN)
// are offered, and which cipher suites, key-exchange groups and signature
// algorithms. A TlsClientConfig is a value; copies share the loaded root
// store by reference count.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <vector>

typedef struct x509_store_st X509_STORE;

namespace platform::http {

// Trusted root certificates loaded into an OpenSSL store, shared by every
// configuration and connection that uses them.
class RootStore {
 public:
  // The operating system's bundle (OpenSSL's default certificate file,
  // SSL_CERT_FILE when set). Fails when no certificate can be loaded.
  static std::expected<std::shared_ptr<const RootStore>, std::string> load_system();
  // The PEM certificates of one file. Fails when the file holds none.
  static std::expected<std::shared_ptr<const RootStore>, std::string> load_file(const std::string& path);

  ~RootStore();
  RootStore(const RootStore&) = delete;
  RootStore& operator=(const RootStore&) = delete;

  X509_STORE* store() const { return store_; }
  std::size_t certificate_count() const { return count_; }

 private:
  RootStore(X509_STORE* store, std::size_t count) : store_(store), count_(count) {}
  X509_STORE* store_;
  std::size_t count_;
};

struct TlsClientConfig {
  // false: any server certificate, name and date is accepted.
  bool verify_server = true;
  // With verify_server: the trusted roots. Null means the TLS library's own
  // default bundle, loaded by each connection.
  std::shared_ptr<const RootStore> roots;
  // Application protocols offered, in order ("h2", "http/1.1"); empty offers
  // none.
  std::vector<std::string> alpn;
  // The lists below are in OpenSSL's list syntax ("A:B:C"), offered in that
  // order; an empty list keeps the library's default. A list the library
  // refuses fails the connection with HttpError::Kind::Tls.
  // TLS 1.3 cipher suites ("TLS_AES_256_GCM_SHA384:...").
  std::string tls13_cipher_suites;
  // TLS 1.2 cipher suites ("ECDHE-ECDSA-AES256-GCM-SHA384:...").
  std::string tls12_cipher_suites;
  // Key-exchange groups ("X25519:P-256").
  std::string groups;
  // Signature algorithms ("ed25519:rsa_pss_rsae_sha256").
  std::string signature_algorithms;
};

}  // namespace platform::http
