#include "v016/registry/utils/http/authorized.h"

#include "v016/registry/secret_resolve.h"

namespace v016::registry::utils::http {

namespace {

struct Credentials {
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> token;
};

std::expected<Credentials, std::string> credentials(const schema::HttpAuth& auth) {
  Credentials c;
  if (auth.variant == schema::HttpAuth::kBasic) {
    auto secret = schema::resolve(auth.basic.secret);
    if (!secret) return std::unexpected(secret.error());
    c.username = auth.basic.username;
    c.password = std::move(*secret);
  } else if (auth.variant == schema::HttpAuth::kBearer) {
    auto secret = schema::resolve(auth.bearer.bearerToken);
    if (!secret) return std::unexpected(secret.error());
    c.token = std::move(*secret);
  }
  return c;
}

}  // namespace

std::expected<v016::registry::utils::http::HeaderMap, std::string> authorized_headers(
    const schema::HttpAuth& auth, v016::registry::utils::http::HeaderList headers,
    const std::optional<std::string>& content_type) {
  auto c = credentials(auth);
  if (!c) return std::unexpected(c.error());
  return v016::registry::utils::http::build_headers(std::move(headers), c->username, c->password, c->token, content_type);
}

std::expected<platform::http::HttpClient, std::string> authorized_client(
    const schema::HttpAuth& auth, v016::registry::utils::http::HeaderList headers,
    const std::optional<std::string>& content_type, types::Duration timeout, bool allow_invalid_certs) {
  auto c = credentials(auth);
  if (!c) return std::unexpected(c.error());
  return v016::registry::utils::http::build_http_client(std::move(headers), c->username, c->password, c->token, content_type,
                                              std::chrono::milliseconds(timeout.millis()), allow_invalid_certs);
}

}  // namespace v016::registry::utils::http
