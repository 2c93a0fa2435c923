#include "v1/registry/utils/secret/read_env_var.h"

#include <cstdlib>

#include <fmt/format.h>

#include "generic/registry/types/white_space.h"
#include "platform/text/utf8.h"

namespace v1::registry::utils::secret {

std::expected<std::string, std::string> read_env_var(std::string_view name) {
  const std::string trimmed(generic::registry::types::trim_white_space(name));
  if (trimmed.empty()) return std::unexpected(std::string("Variable name cannot be empty"));
  const char* value = std::getenv(trimmed.c_str());
  if (value == nullptr || *value == '\0' || !platform::text::is_valid_utf8(std::string_view(value)))
    return std::unexpected(fmt::format("Environment variable '{}' not found", trimmed));
  return std::string(value);
}

}  // namespace v1::registry::utils::secret
