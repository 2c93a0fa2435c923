#include "v016/registry/secrets.h"

#include <cstdlib>
#include <string_view>

namespace v016::registry {

namespace {

thread_local bool t_show_secrets = false;

bool read_include_secrets() {
  const char* v = std::getenv("TARNWICK_INCLUDE_SECRETS");
  if (v == nullptr) return false;
  std::string_view s(v);
  if (s == "1") return true;
  if (s.size() != 4) return false;
  const char* want = "true";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != want[i]) return false;
  }
  return true;
}

}  // namespace

bool include_secrets() {
  static const bool value = read_include_secrets();
  return value;
}

bool show_secrets() { return t_show_secrets; }

ShowSecrets::ShowSecrets() : previous_(t_show_secrets) { t_show_secrets = true; }
ShowSecrets::~ShowSecrets() { t_show_secrets = previous_; }

std::string mask_secret(std::string secret) {
  if (include_secrets() || show_secrets()) return secret;
  return kMaskedSecret;
}

}  // namespace v016::registry
