// The encryption gateway of the Encryption settings: its three policies
// compiled, its keyserver list checked and the two HTTP clients it fetches
// keys and certificate revocation lists with. Nothing when the gateway is
// disabled. Problems are recorded against the Encryption singleton and the
// property concerned; none of them stops the settings build.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "v1/common/expr/if_block.h"
#include "v1/registry/schema/encryption.h"
#include "v1/utils/outbound/outbound_client.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

struct EncryptionGateway {
  std::chrono::milliseconds source_timeout{0}, key_refresh_interval{0}, negative_cache_ttl{0};
  expr::IfBlock outbound, min_trust, harvest;
  bool outbound_active = true;
  bool harvest_active = true;
  std::vector<std::uint16_t> methods;  // PublicKeyKind numbers, stored order
  std::vector<std::string> hkp_servers;  // trimmed
  std::uint64_t max_crl_size = 0;
  std::uint16_t header_protection = 0;
  bool encrypt_signed = false;
  bool trust_builtin_roots = false;
  // Key fetches (https redirects only) and revocation lists (http or
  // https redirects); absent when they could not be built.
  std::optional<v1::utils::outbound::OutboundClient> key_client;
  std::optional<v1::utils::outbound::OutboundClient> crl_client;

  static std::shared_ptr<const EncryptionGateway> parse(v1::store::registry::Bootstrap& context,
                                                        const v1::registry::schema::Encryption& encryption);
};

// The proxy URL of a `discoveryProxy` text: read as is, or with "http://"
// in front when it has no scheme; the message when it is not a proxy URL
// of the schemes http, https, socks4, socks4a, socks5 or socks5h.
std::expected<std::string, std::string> proxy_url(std::string_view text);

}  // namespace v1::common::config
