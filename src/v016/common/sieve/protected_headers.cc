#include "v016/common/sieve/protected_headers.h"

namespace v016::common::sieve {

std::vector<ProtectedHeader> protected_header_names(const std::vector<std::string>& entries) {
  std::vector<ProtectedHeader> out;
  out.reserve(4);
  for (const auto& entry : entries) {
    if (entry.empty()) continue;
    std::string lower;
    bool valid = true;
    for (char c : entry) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      if (!ok) {
        valid = false;
        break;
      }
      lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (!valid) continue;
    auto known = generic::email::mime::header_name_of(lower);
    if (known != generic::email::mime::HeaderName::Other) out.emplace_back(known);
    else out.emplace_back(entry);
  }
  return out;
}

}  // namespace v016::common::sieve
