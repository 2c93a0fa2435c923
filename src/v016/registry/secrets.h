// Whether secret texts are shown in generic values. They are shown when the
// environment variable TARNWICK_INCLUDE_SECRETS is "true" in any letter case
// or exactly "1" (read once per process), or while the calling thread holds a
// ShowSecrets guard (Object::to_value takes one for a whole-object
// conversion); otherwise a secret reads "****".
#pragma once

#include <string>

namespace v016::registry {

inline constexpr const char* kMaskedSecret = "****";

bool include_secrets();
bool show_secrets();

// Sets the calling thread's show-secrets flag for its lifetime and then puts
// back the earlier value, so nested guards keep the outer setting.
class ShowSecrets {
 public:
  ShowSecrets();
  ~ShowSecrets();
  ShowSecrets(const ShowSecrets&) = delete;
  ShowSecrets& operator=(const ShowSecrets&) = delete;

 private:
  bool previous_;
};

// `secret` itself when secrets are shown, otherwise "****" (the text is
// released).
std::string mask_secret(std::string secret);

}  // namespace v016::registry
