// The request headers and HTTP clients that settings objects talking to an
// HTTP service ask for: their extra headers ("httpHeaders"), a content type,
// and the authorization built from credentials already resolved to text.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/client.h"
#include "v1/registry/types/values.h"
#include "v1/registry/utils/secret/resolve.h"

namespace v1::registry::utils::http {

// The extra headers as a setting holds them, in order.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kUserAgent = "Tarnwick/1.0.0";

// Header names and values in insertion order. Names are kept in lower case
// and compare without regard to case; inserting a name replaces what was
// held under it.
class HeaderMap {
 public:
  void insert(std::string name, std::string value);
  std::optional<std::string_view> find(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// The header map of a request: "content-type" when given, the extra headers
// (names and values trimmed of white space; names must be RFC 9110 tokens,
// values free of control characters but TAB), then "authorization": Basic
// when a user name and a secret are both given, else Bearer when a token is
// given. Failures: "Invalid content type <t>: failed to parse header value",
// "Invalid header <name>: invalid HTTP header name", "Invalid value <value>:
// failed to parse header value", "Invalid bearer token: failed to parse
// header value". No message holds the secret or the token.
std::expected<HeaderMap, std::string> build_headers(HeaderList headers, std::optional<std::string_view> username,
                                                    std::optional<std::string_view> secret,
                                                    std::optional<std::string_view> bearer_token,
                                                    std::optional<std::string_view> content_type);

// A client whose every request carries the header map of build_headers plus
// "user-agent: Tarnwick/1.0.0"; `timeout` bounds the setting up of each
// connection (no other time-out is set); certificates are checked unless
// `allow_invalid_certs`. Fails with build_headers' texts or "Failed to build
// HTTP client: <reason>".
std::expected<platform::http::HttpClient, std::string> build_registry_http_client(
    HeaderList headers, std::optional<std::string_view> username, std::optional<std::string_view> secret,
    std::optional<std::string_view> bearer_token, std::optional<std::string_view> content_type,
    types::Duration timeout, bool allow_invalid_certs);

// The authentication of an HTTP-calling setting (its `httpAuth`), as the
// settings hold it: no credentials, Basic with a user name and a secret, or
// Bearer with a token; the secret and the token are secret settings still to
// be resolved (a held text, an environment variable or a file).
struct HttpCredentials {
  enum class Kind : unsigned char { Unauthenticated, Basic, Bearer };

  Kind kind = Kind::Unauthenticated;
  std::string_view username;  // Basic
  secret::SecretSource source = secret::SecretSource::Held;
  std::string_view secret;  // Basic: the password; Bearer: the token

  static HttpCredentials none() { return {}; }
  static HttpCredentials basic(std::string_view user, secret::SecretSource source, std::string_view text) {
    return {Kind::Basic, user, source, text};
  }
  static HttpCredentials bearer(secret::SecretSource source, std::string_view text) {
    return {Kind::Bearer, {}, source, text};
  }
};

// Resolves the password or token (failing with the resolution's message,
// unchanged), then builds the header map as build_headers does: Basic with
// the user name as held and the resolved password, Bearer with the resolved
// token. Nothing is read for Unauthenticated. The resolved text goes nowhere
// but into the "authorization" header.
std::expected<HeaderMap, std::string> authorized_headers(HeaderList headers, const HttpCredentials& auth,
                                                         std::optional<std::string_view> content_type);

// Resolves the credentials like authorized_headers, then builds the client
// as build_registry_http_client does.
std::expected<platform::http::HttpClient, std::string> build_authorized_client(
    HeaderList headers, const HttpCredentials& auth, std::optional<std::string_view> content_type,
    types::Duration timeout, bool allow_invalid_certs);

}  // namespace v1::registry::utils::http
