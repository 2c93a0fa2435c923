#include "platform/http/client.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <csignal>

#include <algorithm>
#include <mutex>

#include "platform/text/ascii.h"

namespace platform::http {

struct ClientConfig {
  std::optional<TlsClientConfig> tls;
  std::string user_agent;
  std::optional<std::chrono::milliseconds> connect_timeout;
  std::optional<std::chrono::milliseconds> timeout;
  std::vector<std::pair<std::string, std::string>> headers;
  RedirectPolicy redirect = RedirectPolicy::limited(10);
  bool no_proxy = false;
  std::optional<AddressFilter> filter;
  std::vector<std::string> resolve;  // "host:port:address"
};

namespace {

// Sets up libcurl once. Transfers run with CURLOPT_NOSIGNAL (several threads
// use clients at once), so libcurl does not mask SIGPIPE around them; a TLS
// write to a connection the peer has closed would then end the process.
// SIGPIPE is therefore ignored process-wide unless the program has already
// installed a handler of its own.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGPIPE, &ignore, nullptr);
    }
  });
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

void append(List& list, const std::string& item) { list.reset(curl_slist_append(list.release(), item.c_str())); }

// State of one transfer, reached from libcurl's callbacks.
struct Transfer {
  const ClientConfig* config;
  Response response;
  bool refused = false;
  bool opened = false;
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  static_cast<Transfer*>(user)->response.body.append(data, size * n);
  return size * n;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();  // a new response (after 1xx) starts
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) {
      value.remove_suffix(1);
    }
    t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * n;
}

curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* t = static_cast<Transfer*>(user);
  if (t->config->filter && !t->config->filter->accept(&address->addr)) {
    t->refused = true;
    return CURL_SOCKET_BAD;
  }
  t->opened = true;
  return socket(address->family, address->socktype, address->protocol);
}

CURLcode on_ssl_ctx(CURL*, void* ssl_ctx, void* user) {
  const auto* tls = static_cast<const TlsClientConfig*>(user);
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  if (tls->verify_server && tls->roots) SSL_CTX_set1_cert_store(ctx, tls->roots->store());
  // Each call answers 1 on success; a list OpenSSL does not accept fails
  // the handshake rather than silently keeping the defaults.
  const auto refused = [](const std::string& list, int (*apply)(SSL_CTX*, const char*), SSL_CTX* c) {
    return !list.empty() && apply(c, list.c_str()) != 1;
  };
  if (refused(tls->tls13_cipher_suites, SSL_CTX_set_ciphersuites, ctx) ||
      refused(tls->tls12_cipher_suites, SSL_CTX_set_cipher_list, ctx) ||
      refused(tls->groups, [](SSL_CTX* c, const char* l) { return static_cast<int>(SSL_CTX_set1_groups_list(c, l)); },
              ctx) ||
      refused(tls->signature_algorithms,
              [](SSL_CTX* c, const char* l) { return static_cast<int>(SSL_CTX_set1_sigalgs_list(c, l)); }, ctx)) {
    return CURLE_SSL_CIPHER;
  }
  return CURLE_OK;
}

HttpError::Kind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpError::Kind::InvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpError::Kind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Kind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpError::Kind::Tls;
    default:
      return HttpError::Kind::Transfer;
  }
}

HttpVersion version_of(long v) {
  switch (v) {
    case CURL_HTTP_VERSION_1_0: return HttpVersion::Http10;
    case CURL_HTTP_VERSION_1_1: return HttpVersion::Http11;
    case CURL_HTTP_VERSION_2_0: return HttpVersion::Http2;
    case CURL_HTTP_VERSION_3: return HttpVersion::Http3;
    default: return HttpVersion::Unknown;
  }
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Attempt {
  std::string method;
  std::string url;
  std::string body;
};

// One request without redirect handling; on success also gives the absolute
// target of a Location header, if any.
std::expected<std::pair<Response, std::string>, HttpError> perform(
    const ClientConfig& config, const Attempt& attempt,
    const std::vector<std::pair<std::string, std::string>>& extra_headers,
    std::optional<std::chrono::milliseconds> timeout) {
  Easy easy(curl_easy_init());
  if (!easy) return std::unexpected(HttpError{HttpError::Kind::Build, "cannot create a transfer handle", {}});
  CURL* h = easy.get();
  Transfer transfer{&config, {}, false, false};
  char error_buffer[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(h, CURLOPT_URL, attempt.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &transfer);

  if (attempt.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (attempt.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, attempt.method.c_str());
  }
  if (!attempt.body.empty() || attempt.method == "POST" || attempt.method == "PUT") {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, attempt.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(attempt.body.size()));
  }

  List headers;
  for (const auto& [name, value] : config.headers) append(headers, name + ": " + value);
  for (const auto& [name, value] : extra_headers) append(headers, name + ": " + value);
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  if (!config.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, config.user_agent.c_str());
  if (config.connect_timeout) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_timeout->count()));
  if (auto t = timeout ? timeout : config.timeout) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(t->count()));
  if (config.no_proxy) curl_easy_setopt(h, CURLOPT_PROXY, "");
  List resolve;
  for (const std::string& entry : config.resolve) append(resolve, entry);
  if (resolve) curl_easy_setopt(h, CURLOPT_RESOLVE, resolve.get());

  if (config.tls) {
    const TlsClientConfig& tls = *config.tls;
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, tls.verify_server ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, tls.verify_server ? 2L : 0L);
    if (tls.verify_server && tls.roots) {
      // The shared root store replaces the bundle libcurl would load itself.
      curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
      curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    const bool h2 = std::find(tls.alpn.begin(), tls.alpn.end(), "h2") != tls.alpn.end();
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, h2 ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_SSL_ENABLE_ALPN, tls.alpn.empty() ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, on_ssl_ctx);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &tls);
  }

  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    if (transfer.refused && !transfer.opened && config.filter) {
      return std::unexpected(HttpError{HttpError::Kind::AddressRefused, config.filter->refusal.message,
                                       config.filter->refusal});
    }
    std::string message = curl_easy_strerror(code);
    if (error_buffer[0] != '\0') message += std::string(": ") + error_buffer;
    return std::unexpected(HttpError{kind_of(code), std::move(message), {}});
  }
  long status = 0;
  long version = 0;
  char* location = nullptr;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(h, CURLINFO_HTTP_VERSION, &version);
  curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
  transfer.response.status = status;
  transfer.response.version = version_of(version);
  transfer.response.url = attempt.url;
  return std::pair{std::move(transfer.response), std::string(location != nullptr ? location : "")};
}

}  // namespace

std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (platform::text::equal_ignoring_ascii_case(n, name)) return v;
  }
  return std::nullopt;
}

HttpClientBuilder::HttpClientBuilder() : config_(std::make_unique<ClientConfig>()) {}
HttpClientBuilder::~HttpClientBuilder() = default;
HttpClientBuilder::HttpClientBuilder(const HttpClientBuilder& o) : config_(std::make_unique<ClientConfig>(*o.config_)) {}
HttpClientBuilder& HttpClientBuilder::operator=(const HttpClientBuilder& o) {
  config_ = std::make_unique<ClientConfig>(*o.config_);
  return *this;
}
HttpClientBuilder::HttpClientBuilder(HttpClientBuilder&&) noexcept = default;
HttpClientBuilder& HttpClientBuilder::operator=(HttpClientBuilder&&) noexcept = default;

HttpClientBuilder& HttpClientBuilder::tls(TlsClientConfig config) {
  config_->tls = std::move(config);
  return *this;
}
HttpClientBuilder& HttpClientBuilder::user_agent(std::string agent) {
  config_->user_agent = std::move(agent);
  return *this;
}
HttpClientBuilder& HttpClientBuilder::connect_timeout(std::chrono::milliseconds timeout) {
  config_->connect_timeout = timeout;
  return *this;
}
HttpClientBuilder& HttpClientBuilder::timeout(std::chrono::milliseconds timeout) {
  config_->timeout = timeout;
  return *this;
}
HttpClientBuilder& HttpClientBuilder::default_header(std::string name, std::string value) {
  config_->headers.emplace_back(std::move(name), std::move(value));
  return *this;
}
HttpClientBuilder& HttpClientBuilder::redirect(RedirectPolicy policy) {
  config_->redirect = std::move(policy);
  return *this;
}
HttpClientBuilder& HttpClientBuilder::no_proxy() {
  config_->no_proxy = true;
  return *this;
}
HttpClientBuilder& HttpClientBuilder::address_filter(AddressFilter filter) {
  config_->filter = std::move(filter);
  return *this;
}
HttpClientBuilder& HttpClientBuilder::resolve(std::string host, uint16_t port, std::string address) {
  if (address.find(':') != std::string::npos) address = "[" + address + "]";
  config_->resolve.push_back(host + ":" + std::to_string(port) + ":" + address);
  return *this;
}

std::expected<HttpClient, HttpError> HttpClientBuilder::build() const {
  global_init();
  const auto check = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
  for (const auto& [name, value] : config_->headers) {
    if (name.empty() || !check(name) || !check(value) || name.find(':') != std::string::npos) {
      return std::unexpected(HttpError{HttpError::Kind::Build, "invalid header: " + name, {}});
    }
  }
  if (!check(config_->user_agent)) return std::unexpected(HttpError{HttpError::Kind::Build, "invalid user agent", {}});
  return HttpClient(std::make_shared<const ClientConfig>(*config_));
}

RequestBuilder HttpClient::get(std::string url) const { return request("GET", std::move(url)); }

RequestBuilder HttpClient::request(std::string method, std::string url) const {
  return RequestBuilder(config_, std::move(method), std::move(url));
}

RequestBuilder& RequestBuilder::header(std::string name, std::string value) {
  headers_.emplace_back(std::move(name), std::move(value));
  return *this;
}
RequestBuilder& RequestBuilder::body(std::string body) {
  body_ = std::move(body);
  return *this;
}
RequestBuilder& RequestBuilder::timeout(std::chrono::milliseconds timeout) {
  timeout_ = timeout;
  return *this;
}

std::expected<Response, HttpError> RequestBuilder::send() const {
  for (const auto& [name, value] : headers_) {
    if (name.empty() || (name + value).find_first_of("\r\n") != std::string::npos) {
      return std::unexpected(HttpError{HttpError::Kind::Build, "invalid header: " + name, {}});
    }
  }
  const ClientConfig& config = *config_;
  Attempt attempt{method_, url_, body_};
  std::vector<std::string> visited{url_};
  while (true) {
    auto result = perform(config, attempt, headers_, timeout_);
    if (!result) return std::unexpected(std::move(result.error()));
    auto& [response, target] = *result;
    if (!config.redirect.follows() || !is_redirect(response.status) || target.empty()) return std::move(response);
    if (const auto& check = config.redirect.check()) {
      auto decision = check(visited, target);
      if (!decision) {
        return std::unexpected(HttpError{HttpError::Kind::Redirect, decision.error().message, decision.error()});
      }
      if (*decision == RedirectPolicy::Action::Stop) return std::move(response);
    } else if (visited.size() > config.redirect.limit()) {
      return std::unexpected(HttpError{HttpError::Kind::TooManyRedirects, "too many redirects", {}});
    }
    visited.push_back(target);
    // 303, and 301/302 after a POST, continue as GET without a body.
    if (response.status == 303 || ((response.status == 301 || response.status == 302) && attempt.method == "POST")) {
      attempt.method = "GET";
      attempt.body.clear();
    }
    attempt.url = target;
  }
}

}  // namespace platform::http
