#include "v1/registry/utils/http/http_auth.h"

namespace v1::registry::utils::http {

namespace {

// Where a secret choice keeps its text, and the text.
std::pair<secret::SecretSource, std::string_view> source_of(const schema::SecretKey& key) {
  switch (key.variant) {
    case schema::SecretKey::kEnvironmentVariable:
      return {secret::SecretSource::EnvironmentVariable, key.environmentVariable.variableName};
    case schema::SecretKey::kFile: return {secret::SecretSource::File, key.file.filePath};
    default: return {secret::SecretSource::Held, key.value.secret};
  }
}

}  // namespace

HttpCredentials credentials_of(const schema::HttpAuth& auth) {
  switch (auth.variant) {
    case schema::HttpAuth::kBasic: {
      const auto [source, text] = source_of(auth.basic.secret);
      return HttpCredentials::basic(auth.basic.username, source, text);
    }
    case schema::HttpAuth::kBearer: {
      const auto [source, text] = source_of(auth.bearer.bearerToken);
      return HttpCredentials::bearer(source, text);
    }
    default: return HttpCredentials::none();
  }
}

}  // namespace v1::registry::utils::http
