// The web applications the server serves under URL prefixes, prepared from
// the enabled Application objects of the registry: cleaned prefixes, the
// OAuth meta tags handed to the application, the unpack path and the key
// under which its bundle is cached.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "v1/registry/types/values.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config::inner {

struct WebApplication {
  std::uint64_t id = 0;
  std::vector<std::string> url_prefixes;    // without leading and trailing "/"
  std::optional<std::string> client_id_tag; // <meta name="oauth-client-id" content="..."
  std::optional<std::string> scopes_tag;    // <meta name="oauth-scopes" content="..."
  std::string unpack_path;                  // unpack directory / base-32 id
  std::array<std::uint8_t, 32> bundle_key{};  // BLAKE3("TARNWICK_APP_" + base-32 id)
  std::string resource_url;
  v1::registry::types::Duration update_interval;
  std::string description;
};

// The meta tag head for `name` followed by `value` HTML-escaped and the
// closing double quote (no closing angle bracket).
std::string meta_tag(std::string_view name, std::string_view value);

// The records of the enabled, valid Application objects in listing order.
std::vector<WebApplication> read_web_applications(v1::store::registry::Bootstrap& context);

}  // namespace v1::common::config::inner
