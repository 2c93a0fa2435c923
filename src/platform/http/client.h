// A small HTTP client over libcurl. A builder collects the settings (TLS,
// user agent, time-outs, default headers, redirect policy, proxy use and an
// address filter), build() turns them into an immutable client that any
// thread may use, and each request is one blocking transfer.
//
// Redirects are followed here, not by libcurl, so that a policy can judge
// every target before it is requested. The address filter is asked for every
// address a connection is about to be made to, after name resolution; a
// refused address is skipped and the next one tried.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/tls.h"

struct sockaddr;

namespace platform::http {

// The refusal of an outbound check, carried as the cause of a request's
// error: a numeric code of the caller's vocabulary and its message.
struct Refusal {
  uint8_t code = 0;
  std::string message;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

struct HttpError {
  enum class Kind {
    Build,             // the client could not be built
    InvalidUrl,        // the URL does not parse or names an unsupported scheme
    Connect,           // name resolution or TCP connection failed
    Tls,               // handshake or certificate check failed
    Timeout,
    AddressRefused,    // every address was refused by the address filter
    Redirect,          // the redirect policy refused a target
    TooManyRedirects,  // the redirect limit was reached
    Transfer,          // any other failure while sending or receiving
  };
  Kind kind = Kind::Transfer;
  std::string message;
  std::optional<Refusal> cause;
};

enum class HttpVersion { Unknown, Http10, Http11, Http2, Http3 };

struct Response {
  long status = 0;
  HttpVersion version = HttpVersion::Unknown;
  std::vector<std::pair<std::string, std::string>> headers;  // of the final response
  std::string body;
  std::string url;  // the URL that gave this response

  // The first header of that name (ASCII case-insensitive).
  std::optional<std::string_view> header(std::string_view name) const;
};

// Judges each address before a connection is made to it.
struct AddressFilter {
  std::function<bool(const sockaddr*)> accept;
  // The cause reported when no address of a host was accepted.
  Refusal refusal;
};

class RedirectPolicy {
 public:
  enum class Action { Follow, Stop };
  // visited: the URLs requested so far, the first request's included;
  // target: the absolute URL the response redirects to.
  using Check = std::function<std::expected<Action, Refusal>(const std::vector<std::string>& visited,
                                                             const std::string& target)>;

  // Redirect responses are returned to the caller.
  static RedirectPolicy none() { return RedirectPolicy(0, nullptr, false); }
  // At most `max` redirects; the next one fails with TooManyRedirects.
  static RedirectPolicy limited(std::size_t max) { return RedirectPolicy(max, nullptr, true); }
  static RedirectPolicy custom(Check check) { return RedirectPolicy(0, std::move(check), true); }

  bool follows() const { return follow_; }
  std::size_t limit() const { return limit_; }
  const Check& check() const { return check_; }

 private:
  RedirectPolicy(std::size_t limit, Check check, bool follow)
      : limit_(limit), check_(std::move(check)), follow_(follow) {}
  std::size_t limit_;
  Check check_;
  bool follow_;
};

struct ClientConfig;
class RequestBuilder;

class HttpClient {
 public:
  RequestBuilder get(std::string url) const;
  RequestBuilder request(std::string method, std::string url) const;

 private:
  friend class HttpClientBuilder;
  friend class RequestBuilder;
  explicit HttpClient(std::shared_ptr<const ClientConfig> config) : config_(std::move(config)) {}
  std::shared_ptr<const ClientConfig> config_;
};

// Defaults: the TLS library's own verification with its default roots and
// ALPN, no user agent, no time-outs, at most 10 redirects, the proxies of the
// environment, no address filter.
class HttpClientBuilder {
 public:
  HttpClientBuilder();
  ~HttpClientBuilder();
  HttpClientBuilder(const HttpClientBuilder&);
  HttpClientBuilder& operator=(const HttpClientBuilder&);
  HttpClientBuilder(HttpClientBuilder&&) noexcept;
  HttpClientBuilder& operator=(HttpClientBuilder&&) noexcept;

  HttpClientBuilder& tls(TlsClientConfig config);
  HttpClientBuilder& user_agent(std::string agent);
  HttpClientBuilder& connect_timeout(std::chrono::milliseconds timeout);
  HttpClientBuilder& timeout(std::chrono::milliseconds timeout);
  HttpClientBuilder& default_header(std::string name, std::string value);
  HttpClientBuilder& redirect(RedirectPolicy policy);
  // Uses no proxy at all, not even one named by the environment.
  HttpClientBuilder& no_proxy();
  HttpClientBuilder& address_filter(AddressFilter filter);
  // Resolves `host` on `port` to `address` instead of asking the resolver.
  HttpClientBuilder& resolve(std::string host, uint16_t port, std::string address);

  std::expected<HttpClient, HttpError> build() const;

 private:
  std::unique_ptr<ClientConfig> config_;
};

class RequestBuilder {
 public:
  RequestBuilder& header(std::string name, std::string value);
  RequestBuilder& body(std::string body);
  RequestBuilder& timeout(std::chrono::milliseconds timeout);

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }

  std::expected<Response, HttpError> send() const;

 private:
  friend class HttpClient;
  RequestBuilder(std::shared_ptr<const ClientConfig> config, std::string method, std::string url)
      : config_(std::move(config)), method_(std::move(method)), url_(std::move(url)) {}
  std::shared_ptr<const ClientConfig> config_;
  std::string method_;
  std::string url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string body_;
  std::optional<std::chrono::milliseconds> timeout_;
};

}  // namespace platform::http
