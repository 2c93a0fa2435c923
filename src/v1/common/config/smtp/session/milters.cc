#include "v1/common/config/smtp/session/milters.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

#include "v1/common/expr/vocabulary.h"
#include "v1/registry/schema/mta_filter.h"

namespace v1::common::config::smtp::session {

namespace schema = v1::registry::schema;
using v1::registry::types::SocketAddr;

namespace {

constexpr std::uint16_t kEnableProperty = 51;

std::optional<SocketAddr> literal_address(const std::string& host, std::uint16_t port) {
  SocketAddr a;
  a.port = port;
  if (inet_pton(AF_INET, host.c_str(), a.addr.bytes.data()) == 1) return a;
  a.addr.v6 = true;
  if (inet_pton(AF_INET6, host.c_str(), a.addr.bytes.data()) == 1) return a;
  return std::nullopt;
}

expr::IfBlockSpec milter_enable_spec(const schema::MtaMilter& milter) {
  expr::IfBlockSpec spec;
  spec.default_value = schema::Expression{.else_ = "true"};
  spec.value = &milter.enable;
  for (auto name : kMilterVariables) spec.variables.push_back(*expr::find_variable(name));
  spec.property = kEnableProperty;
  return spec;
}

}  // namespace

std::expected<std::vector<SocketAddr>, std::string> resolve_host(const std::string& host, std::uint16_t port) {
  if (auto literal = literal_address(host, port)) return std::vector<SocketAddr>{*literal};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
    return std::unexpected(std::string(gai_strerror(rc)));
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
  std::vector<SocketAddr> out;
  for (const addrinfo* ai = found; ai; ai = ai->ai_next) {
    SocketAddr a;
    a.port = port;
    if (ai->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
      std::memcpy(a.addr.bytes.data(), &in->sin_addr, 4);
    } else if (ai->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(ai->ai_addr);
      a.addr.v6 = true;
      std::memcpy(a.addr.bytes.data(), &in6->sin6_addr, 16);
      a.scope_id = in6->sin6_scope_id;
    } else {
      continue;
    }
    out.push_back(a);
  }
  return out;
}

std::vector<Milter> parse_milters(v1::store::registry::Bootstrap& context,
                                  const std::vector<v1::store::registry::ListedObject>& objects) {
  std::vector<Milter> out;
  for (const auto& listed : objects) {
    const auto* m = listed.object.get<schema::MtaMilter>();
    if (!m) continue;
    auto enable = expr::IfBlock::from_default_text(context, listed.id, listed.object_type, milter_enable_spec(*m));
    const auto port = static_cast<std::uint16_t>(m->port);
    auto addresses = resolve_host(m->host, port);
    if (!addresses) {
      context.push_issue(v1::store::registry::MessageIssue{
          listed.id, listed.object_type, "Unable to resolve milter hostname " + m->host + ": " + addresses.error()});
      continue;
    }
    Milter milter;
    milter.id = listed.id;
    milter.object_kind = listed.object_type;
    milter.enable = std::move(enable);
    milter.addresses = std::move(*addresses);
    milter.host = m->host;
    milter.port = port;
    milter.stages.insert(m->stages.begin(), m->stages.end());
    milter.connect_timeout = std::chrono::milliseconds(m->connectTimeout.millis());
    milter.command_timeout = std::chrono::milliseconds(m->commandTimeout.millis());
    milter.data_timeout = std::chrono::milliseconds(m->dataTimeout.millis());
    milter.max_response_size = m->maxResponseSize;
    milter.use_tls = m->useTls;
    milter.allow_invalid_certs = m->allowInvalidCerts;
    milter.temp_fail_on_error = m->tempFailOnError;
    milter.protocol_version = m->protocolVersion;
    milter.flags_action = m->flagsAction;
    milter.flags_protocol = m->flagsProtocol;
    out.push_back(std::move(milter));
  }
  return out;
}

}  // namespace v1::common::config::smtp::session
