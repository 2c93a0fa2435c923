#include "v016/common/config/smtp/session/milters.h"

#include <charconv>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace v016::common::config::smtp::session {

namespace {

constexpr std::uint16_t kEnableProperty = 37;

// sender, sender_domain, recipients, rcpt, rcpt_domain, authenticated_as,
// listener, remote_ip, remote_port, local_ip, local_port, protocol, is_tls,
// priority, helo_domain, asn, country
const std::vector<std::uint16_t> kEnableVariables = {76, 77, 65, 61, 62, 2, 40, 66, 68, 42, 43, 55, 35, 54, 31, 0, 17};

}  // namespace

std::expected<std::vector<generic::registry::types::SocketAddr>, std::string> resolve_blocking(
    const std::string& address) {
  auto colon = address.rfind(':');
  if (colon == std::string::npos) return std::unexpected(std::string("invalid socket address"));
  std::string host = address.substr(0, colon);
  std::string port_text = address.substr(colon + 1);
  std::uint16_t port = 0;
  auto r = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (r.ec != std::errc{} || r.ptr != port_text.data() + port_text.size())
    return std::unexpected(std::string("invalid port value"));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) return std::unexpected(std::string(gai_strerror(rc)));
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(list, &freeaddrinfo);
  std::vector<generic::registry::types::SocketAddr> out;
  for (addrinfo* a = list; a; a = a->ai_next) {
    generic::registry::types::SocketAddr s;
    s.port = port;
    if (a->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
      std::memcpy(s.addr.bytes.data(), &in->sin_addr, 4);
    } else if (a->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
      s.addr.v6 = true;
      std::memcpy(s.addr.bytes.data(), &in6->sin6_addr, 16);
      s.scope_id = in6->sin6_scope_id;
    } else {
      continue;
    }
    out.push_back(s);
  }
  return out;
}

std::optional<Milter> MilterCursor::next_milter(SettingErrors& errors) {
  while (pos_ < objects_.size()) {
    const MilterObject& object = objects_[pos_++];
    const auto& m = object.milter;
    expr::IfBlockSpec spec{
        .default_value = registry::schema::Expression{.match = {}, .else_ = "true"},
        .value = &m.enable,
        .variables = kEnableVariables,
        .constants = {},
        .property = kEnableProperty,
    };
    auto enable = expr::IfBlock::parse_or_default(errors, object.id, registry::schema::MtaMilter::kKind, spec);
    auto addrs = resolver_(fmt::format("{}:{}", m.hostname, m.port));
    if (!addrs) {
      errors.add_object(object.id, registry::schema::MtaMilter::kKind,
                        fmt::format("Unable to resolve milter hostname {}: {}", m.hostname, addrs.error()));
      continue;
    }
    return Milter{
        .enable = std::move(enable),
        .addrs = std::move(*addrs),
        .hostname = m.hostname,
        .port = m.port,
        .stages = std::set<std::uint16_t>(m.stages.begin(), m.stages.end()),
        .settings = m,
    };
  }
  return std::nullopt;
}

}  // namespace v016::common::config::smtp::session
