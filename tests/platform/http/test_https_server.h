// A one-thread HTTPS server on 127.0.0.1 for client tests. It makes a
// self-signed certificate (P-256) in memory, accepts connections until
// stopped, answers each request with the next of its canned responses (the
// last one repeats) and records the requests and, per connection, what the
// client offered: ALPN protocols, cipher suites, key-exchange groups and
// signature schemes. Every socket wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tw::testing {

// What a client's hello offered, as TLS code points in the client's order.
struct OfferedTls {
  std::vector<uint16_t> cipher_suites;
  std::vector<uint16_t> groups;             // supported_groups extension
  std::vector<uint16_t> signature_schemes;  // signature_algorithms extension
};

struct CertificateOptions {
  std::string common_name = "localhost";
  bool expired = false;
};

class TestHttpsServer {
 public:
  explicit TestHttpsServer(std::vector<std::string> responses, CertificateOptions cert = {})
      : responses_(std::move(responses)) {
    // A write to a client that has gone must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    ctx_ = SSL_CTX_new(TLS_server_method());
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    if (cert.expired) {
      X509_gmtime_adj(X509_getm_notBefore(x), -3 * 86400L);
      X509_gmtime_adj(X509_getm_notAfter(x), -86400L);
    } else {
      X509_gmtime_adj(X509_getm_notBefore(x), -3600L);
      X509_gmtime_adj(X509_getm_notAfter(x), 86400L);
    }
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cert.common_name.c_str()), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, x, x, nullptr, nullptr, 0);
    std::string san = "DNS:" + cert.common_name;
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, san.c_str())) {
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(x, key, EVP_sha256());
    SSL_CTX_use_certificate(ctx_, x);
    SSL_CTX_use_PrivateKey(ctx_, key);
    pem_ = to_pem(x);
    X509_free(x);
    EVP_PKEY_free(key);
    SSL_CTX_set_alpn_select_cb(ctx_, &TestHttpsServer::select_alpn, this);
    SSL_CTX_set_client_hello_cb(ctx_, &TestHttpsServer::on_client_hello, this);

    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_fd_, 8) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
  }

  ~TestHttpsServer() {
    stop_ = true;
    thread_.join();
    close(listen_fd_);
    SSL_CTX_free(ctx_);
  }

  uint16_t port() const { return port_; }
  std::string url(const std::string& path = "/") const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The certificate in PEM form.
  const std::string& certificate_pem() const { return pem_; }

  std::vector<std::string> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }
  // Per connection: the ALPN protocols the client offered, in order.
  std::vector<std::vector<std::string>> offered_alpn() const {
    std::lock_guard lock(mu_);
    return alpn_;
  }
  int failed_handshakes() const { return failed_handshakes_; }
  // Per client hello, in arrival order.
  std::vector<OfferedTls> offered_tls() const {
    std::lock_guard lock(mu_);
    return hellos_;
  }

 private:
  static std::string to_pem(X509* x) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(n));
    BIO_free(bio);
    return out;
  }

  // A list of 16-bit code points; `prefixed` lists start with their 2-byte
  // length, as the extensions do.
  static std::vector<uint16_t> code_points(const unsigned char* p, size_t len, bool prefixed) {
    if (prefixed) {
      if (len < 2) return {};
      p += 2;
      len -= 2;
    }
    std::vector<uint16_t> out;
    for (size_t i = 0; i + 1 < len; i += 2) out.push_back(static_cast<uint16_t>(p[i] << 8 | p[i + 1]));
    return out;
  }

  static int on_client_hello(SSL* ssl, int*, void* arg) {
    auto* self = static_cast<TestHttpsServer*>(arg);
    OfferedTls offered;
    const unsigned char* p = nullptr;
    size_t len = SSL_client_hello_get0_ciphers(ssl, &p);
    offered.cipher_suites = code_points(p, len, false);
    if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_groups, &p, &len) == 1) {
      offered.groups = code_points(p, len, true);
    }
    if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_signature_algorithms, &p, &len) == 1) {
      offered.signature_schemes = code_points(p, len, true);
    }
    std::lock_guard lock(self->mu_);
    self->hellos_.push_back(std::move(offered));
    return SSL_CLIENT_HELLO_SUCCESS;
  }

  static int select_alpn(SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
                         unsigned int inlen, void* arg) {
    auto* self = static_cast<TestHttpsServer*>(arg);
    std::vector<std::string> offered;
    for (unsigned i = 0; i < inlen;) {
      unsigned n = in[i];
      offered.emplace_back(reinterpret_cast<const char*>(in + i + 1), n);
      i += 1 + n;
    }
    {
      std::lock_guard lock(self->mu_);
      self->alpn_.push_back(offered);
    }
    for (unsigned i = 0; i < inlen;) {
      unsigned n = in[i];
      if (std::string_view(reinterpret_cast<const char*>(in + i + 1), n) == "http/1.1") {
        *out = in + i + 1;
        *outlen = static_cast<unsigned char>(n);
        return SSL_TLSEXT_ERR_OK;
      }
      i += 1 + n;
    }
    return SSL_TLSEXT_ERR_NOACK;
  }

  void run() {
    size_t served = 0;
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      int fd = accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      timeval tv{5, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
          int n = SSL_read(ssl, buf, sizeof buf);
          if (n <= 0) break;
          request.append(buf, static_cast<size_t>(n));
        }
        {
          std::lock_guard lock(mu_);
          requests_.push_back(request);
        }
        const std::string& response = responses_[std::min(served, responses_.size() - 1)];
        ++served;
        SSL_write(ssl, response.data(), static_cast<int>(response.size()));
        SSL_shutdown(ssl);
      } else {
        ++failed_handshakes_;
      }
      SSL_free(ssl);
      close(fd);
    }
  }

  std::vector<std::string> responses_;
  SSL_CTX* ctx_ = nullptr;
  std::string pem_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> failed_handshakes_{0};
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
  std::vector<std::vector<std::string>> alpn_;
  std::vector<OfferedTls> hellos_;
};

// A complete HTTP/1.1 response with a body.
inline std::string http_response(int status, const std::string& body, const std::string& extra_headers = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

}  // namespace tw::testing
