// Small decisions about version 1 registry objects in their JSON form that
// the settings conversion, the preflight and the verification share: expiry,
// the kinds that can expire and certificates read from files. A kind name
// may carry the prefix "x:"; a name that is no version 1 kind matches no rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/json.h"

namespace migrate::settings_conversion {

// The expiry text ("expiresAt" of AllowedIp and BlockedIp, "notValidAfter" of
// a Certificate not read from a file) when the object has expired at
// `now_seconds` (seconds since the Unix epoch); none otherwise or when the
// text is no RFC 3339 date-time.
std::optional<std::string> expired_at(std::string_view kind, const platform::json::Json& value, int64_t now_seconds);
// The same at the current wall-clock time.
std::optional<std::string> expired_at(std::string_view kind, const platform::json::Json& value);

// True for AllowedIp, BlockedIp and Certificate.
bool kind_can_expire(std::string_view kind);

// True for a Certificate whose "certificate" or "privateKey" is an object
// with "@type" "File".
bool certificate_reads_file(std::string_view kind, const platform::json::Json& value);

}  // namespace migrate::settings_conversion
