#include "v016/registry/secret_resolve.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "generic/registry/types/white_space.h"
#include "platform/text/utf8.h"

namespace v016::registry::schema {

namespace {

std::expected<std::string, std::string> from_environment(std::string_view raw) {
  const std::string name(types::trim_white_space(raw));
  if (name.empty()) return std::unexpected("Variable name cannot be empty");
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == 0 || !platform::text::is_valid_utf8(value))
    return std::unexpected("Environment variable '" + name + "' not found");
  return std::string(value);
}

std::expected<std::string, std::string> from_file(std::string_view raw) {
  const std::string path(types::trim_white_space(raw));
  if (path.empty()) return std::unexpected("File path cannot be empty");
  auto failed = [&](std::string reason) {
    return std::unexpected("Failed to read secret from file '" + path + "': " + reason);
  };
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return failed(std::strerror(errno ? errno : ENOENT));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return failed(std::strerror(errno ? errno : EIO));
  std::string secret = text.str();
  if (!platform::text::is_valid_utf8(secret)) return failed("stream did not contain valid UTF-8");
  // White space at the end is removed; the inside and the start stay.
  const std::string_view kept = types::trim_white_space(secret);
  secret.resize(kept.empty() ? 0 : static_cast<std::size_t>(kept.data() + kept.size() - secret.data()));
  if (secret.empty()) return std::unexpected("Secret in file '" + path + "' is empty");
  return secret;
}

}  // namespace

std::expected<std::string, std::string> resolve(const SecretKey& secret) {
  switch (secret.variant) {
    case SecretKey::kValue: return secret.value.secret;
    case SecretKey::kEnvironmentVariable: return from_environment(secret.environmentVariable.variableName);
    default: return from_file(secret.file.filePath);
  }
}

}  // namespace v016::registry::schema
