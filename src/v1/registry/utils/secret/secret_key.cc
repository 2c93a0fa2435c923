#include "v1/registry/utils/secret/secret_key.h"

namespace v1::registry::utils::secret {

namespace {

// The three variants that carry a text, in the order of the non-optional
// unions: held (Value or Text), environment variable, file.
template <class Held>
std::expected<ResolvedSecret, std::string> resolve_variant(int which, const Held& held,
                                                           const schema::SecretKeyEnvironmentVariable& env,
                                                           const schema::SecretKeyFile& file) {
  switch (which) {
    case 1: return resolve(SecretSource::EnvironmentVariable, env.variableName);
    case 2: return resolve(SecretSource::File, file.filePath);
    default: return resolve(SecretSource::Held, held.secret);
  }
}

template <class T>
std::expected<std::optional<ResolvedSecret>, std::string> some(std::expected<T, std::string> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return std::optional<ResolvedSecret>(std::move(*r));
}

}  // namespace

std::expected<ResolvedSecret, std::string> resolve_key(const schema::SecretKey& key) {
  return resolve_variant(key.variant, key.value, key.environmentVariable, key.file);
}

std::expected<ResolvedSecret, std::string> resolve_text(const schema::SecretText& text) {
  return resolve_variant(text.variant, text.text, text.environmentVariable, text.file);
}

std::expected<std::optional<ResolvedSecret>, std::string> resolve_key(const schema::SecretKeyOptional& key) {
  if (key.variant == schema::SecretKeyOptional::kNone) return std::nullopt;
  return some(resolve_variant(key.variant - 1, key.value, key.environmentVariable, key.file));
}

std::expected<std::optional<ResolvedSecret>, std::string> resolve_text(const schema::SecretTextOptional& text) {
  if (text.variant == schema::SecretTextOptional::kNone) return std::nullopt;
  return some(resolve_variant(text.variant - 1, text.text, text.environmentVariable, text.file));
}

}  // namespace v1::registry::utils::secret
