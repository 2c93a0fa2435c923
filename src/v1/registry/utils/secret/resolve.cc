#include "v1/registry/utils/secret/resolve.h"

#include "v1/registry/utils/secret/read_env_var.h"
#include "v1/registry/utils/secret/read_file.h"

namespace v1::registry::utils::secret {

std::expected<ResolvedSecret, std::string> resolve(SecretSource source, std::string_view text) {
  switch (source) {
    case SecretSource::Held:
      return ResolvedSecret(text);
    case SecretSource::EnvironmentVariable: {
      auto value = read_env_var(text);
      if (!value) return std::unexpected(std::move(value.error()));
      return ResolvedSecret(std::move(*value));
    }
    case SecretSource::File: {
      auto value = read_file(text);
      if (!value) return std::unexpected(std::move(value.error()));
      return ResolvedSecret(std::move(*value));
    }
  }
  return std::unexpected(std::string("unknown secret source"));
}

}  // namespace v1::registry::utils::secret
