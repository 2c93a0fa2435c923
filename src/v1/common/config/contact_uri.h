// The Web Push contact of the settings (the "sub" claim of VAPID tokens): an
// https or mailto URI, or a bare address that gets "mailto:" in front.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace v1::common::config {

// The trimmed URI, "mailto:" + the trimmed address, or nothing.
std::optional<std::string> normalize_contact_uri(std::string_view text);

}  // namespace v1::common::config
