#include "v1/common/config/contact_uri.h"

#include "platform/text/white_space.h"

namespace v1::common::config {
namespace {

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> normalize_contact_uri(std::string_view text) {
  std::string_view t = platform::text::trim_white_space(text);
  if (std::size_t colon = t.find(':'); colon != std::string_view::npos) {
    std::string_view scheme = t.substr(0, colon);
    if (equals_ascii_ci(scheme, "https") || equals_ascii_ci(scheme, "mailto")) return std::string(t);
    return std::nullopt;
  }
  if (t.find('@') != std::string_view::npos) return "mailto:" + std::string(t);
  return std::nullopt;
}

}  // namespace v1::common::config
