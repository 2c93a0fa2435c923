// The milters of the SMTP session settings: each MtaMilter object with its
// compiled `enable` condition and its host and port resolved to socket
// addresses. An object whose host does not resolve is left out and
// "Unable to resolve milter hostname {host}: {error}" is recorded against it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "v1/common/expr/if_block.h"
#include "v1/registry/types/values.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config::smtp::session {

struct Milter {
  std::uint64_t id = 0;
  v1::registry::ObjectType object_kind{0};
  expr::IfBlock enable;
  std::vector<v1::registry::types::SocketAddr> addresses;  // in resolver order
  std::string host;
  std::uint16_t port = 0;
  std::unordered_set<std::uint16_t> stages;  // MtaStage numbers
  std::chrono::milliseconds connect_timeout{0}, command_timeout{0}, data_timeout{0};
  std::uint64_t max_response_size = 0;
  bool use_tls = false, allow_invalid_certs = false, temp_fail_on_error = false;
  std::uint16_t protocol_version = 0;  // MilterVersion: 0 v2, 1 v6
  std::optional<std::uint64_t> flags_action, flags_protocol;
};

// The variables an `enable` condition may use, in this order.
inline constexpr std::string_view kMilterVariables[] = {
    "sender",     "sender_domain", "recipients", "rcpt",     "rcpt_domain", "authenticated_as",
    "listener",   "remote_ip",     "remote_port", "local_ip", "local_port",  "protocol",
    "is_tls",     "priority",      "helo_domain", "asn",      "country"};

// The host and port as socket addresses: a literal IP address as it is,
// otherwise through the system's resolver; the resolver's error text.
std::expected<std::vector<v1::registry::types::SocketAddr>, std::string> resolve_host(const std::string& host,
                                                                                      std::uint16_t port);

// One entry per listed object (id and stored MtaMilter), in order, leaving
// out those whose host does not resolve.
std::vector<Milter> parse_milters(v1::store::registry::Bootstrap& context,
                                  const std::vector<v1::store::registry::ListedObject>& objects);

}  // namespace v1::common::config::smtp::session
