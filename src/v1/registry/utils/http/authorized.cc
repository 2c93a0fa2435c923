#include "v1/registry/utils/http/headers.h"

namespace v1::registry::utils::http {

namespace {

// The resolved password or token; nothing for Unauthenticated.
std::expected<std::optional<secret::ResolvedSecret>, std::string> resolve(const HttpCredentials& auth) {
  if (auth.kind == HttpCredentials::Kind::Unauthenticated) return std::nullopt;
  auto s = secret::resolve(auth.source, auth.secret);
  if (!s) return std::unexpected(std::move(s.error()));
  return std::optional<secret::ResolvedSecret>(std::move(*s));
}

// The user name, secret and token of build_headers.
// REQUIRES: `resolved` stays in place while the views are used.
struct Credentials {
  std::optional<std::string_view> username;
  std::optional<std::string_view> password;
  std::optional<std::string_view> token;
};

Credentials credentials(const HttpCredentials& auth, const std::optional<secret::ResolvedSecret>& resolved) {
  Credentials c;
  if (!resolved) return c;
  if (auth.kind == HttpCredentials::Kind::Basic) {
    c.username = auth.username;
    c.password = resolved->view();
  } else {
    c.token = resolved->view();
  }
  return c;
}

}  // namespace

std::expected<HeaderMap, std::string> authorized_headers(HeaderList headers, const HttpCredentials& auth,
                                                         std::optional<std::string_view> content_type) {
  const auto r = resolve(auth);
  if (!r) return std::unexpected(r.error());
  const Credentials c = credentials(auth, *r);
  return build_headers(std::move(headers), c.username, c.password, c.token, content_type);
}

std::expected<platform::http::HttpClient, std::string> build_authorized_client(
    HeaderList headers, const HttpCredentials& auth, std::optional<std::string_view> content_type,
    types::Duration timeout, bool allow_invalid_certs) {
  const auto r = resolve(auth);
  if (!r) return std::unexpected(r.error());
  const Credentials c = credentials(auth, *r);
  return build_registry_http_client(std::move(headers), c.username, c.password, c.token, content_type, timeout,
                                    allow_invalid_certs);
}

}  // namespace v1::registry::utils::http
