#include "mapping/prompt_id.h"

#include <array>

namespace mapping {
namespace {

constexpr std::array<std::string_view, kPromptCount> kNames = {
    "blob_store",         "edition",          "categories",        "oidc_directory",      "oidc_token_lifetimes",
    "oauth_registration", "counter_read",     "http_forwarded",    "spam_ai",             "ai_model_provider",
    "dns_sig0",           "azure_auth",       "in_memory_cluster", "enterprise_on_oss",   "new_permissions",
    "encryption_at_rest", "oauth_client_scopes", "changed_defaults",
};

}  // namespace

std::string_view prompt_name(PromptId id) { return kNames[static_cast<std::size_t>(id)]; }

std::optional<PromptId> prompt_id_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<PromptId>(i);
  }
  return std::nullopt;
}

}  // namespace mapping
