// The identifiers of the 18 questions of the question catalogue. The number
// of an identifier is its position in the catalogue's compiled prompt list;
// the name is its key in the catalogue, the answers file and messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mapping {

enum class PromptId : uint8_t {
  blob_store,
  edition,
  categories,
  oidc_directory,
  oidc_token_lifetimes,
  oauth_registration,
  counter_read,
  http_forwarded,
  spam_ai,
  ai_model_provider,
  dns_sig0,
  azure_auth,
  in_memory_cluster,
  enterprise_on_oss,
  new_permissions,
  encryption_at_rest,
  oauth_client_scopes,
  changed_defaults,
};

inline constexpr std::size_t kPromptCount = 18;

std::string_view prompt_name(PromptId id);
// The identifier whose name equals `name` byte for byte, or none.
std::optional<PromptId> prompt_id_from_name(std::string_view name);

}  // namespace mapping
