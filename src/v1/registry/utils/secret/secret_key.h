// Resolution of the secret choices as the settings hold them (schema
// secret.toml): a value or text held in the setting, an environment
// variable, or a file.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "v1/registry/schema/secret.h"
#include "v1/registry/utils/secret/resolve.h"

namespace v1::registry::utils::secret {

// The secret of a SecretKey or SecretText, resolved as resolve() does.
// REQUIRES: the setting outlives the result (a held text is borrowed).
std::expected<ResolvedSecret, std::string> resolve_key(const schema::SecretKey& key);
std::expected<ResolvedSecret, std::string> resolve_text(const schema::SecretText& text);
// Nothing for "None".
std::expected<std::optional<ResolvedSecret>, std::string> resolve_key(const schema::SecretKeyOptional& key);
std::expected<std::optional<ResolvedSecret>, std::string> resolve_text(const schema::SecretTextOptional& text);

}  // namespace v1::registry::utils::secret
