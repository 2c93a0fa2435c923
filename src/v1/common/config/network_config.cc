#include "v1/common/config/network_config.h"

#include <unistd.h>

#include <algorithm>
#include <span>

#include "generic/registry/types/datetime.h"
#include "generic/utils/client_config/client_config.h"
#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/network/network_parts.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/schema/acme_provider.h"
#include "v1/registry/schema/cluster.h"
#include "v1/registry/schema/task.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

constexpr std::uint64_t kOneGiB = 1073741824;
constexpr std::uint16_t kChallengeTlsAlpn01 = 0, kChallengeHttp01 = 3;

// Whether any ACME provider answers the TLS-ALPN-01 and the HTTP-01
// challenges; both when no provider is configured.
std::pair<bool, bool> acme_challenges(Bootstrap& context) {
  bool tls_alpn = false, http = false, any = false;
  for (const auto& listed : context.list(ObjectType(schema::AcmeProvider::kKind))) {
    const auto& provider = *listed.object.get<schema::AcmeProvider>();
    any = true;
    tls_alpn = tls_alpn || provider.challengeType == kChallengeTlsAlpn01;
    http = http || provider.challengeType == kChallengeHttp01;
  }
  if (!any) return {true, true};
  return {tls_alpn, http};
}

// The client configuration document, the DAV service set and the host
// names from the services and provider texts.
generic::utils::client_config::ClientConfigParts client_config_of(const schema::SystemSettings& settings,
                                                                   const std::string& node_hostname) {
  namespace cc = generic::utils::client_config;
  std::vector<cc::ServiceEntry> services;
  for (const auto& [protocol, service] : settings.services) {
    services.push_back({static_cast<cc::ServiceProtocol>(protocol), service.hostname});
  }
  std::vector<std::pair<cc::ProviderInfo, std::string>> provider;
  for (const auto& [info, text] : settings.providerInfo) provider.emplace_back(static_cast<cc::ProviderInfo>(info), text);
  return cc::build_client_config(settings.defaultHostname, node_hostname, services, provider);
}

TaskRetry task_retry_of(const schema::TaskManager& manager) {
  TaskRetry out;
  out.alert_after = manager.alertAfter;
  if (manager.strategy.variant == schema::TaskRetryStrategy::kFixedDelay) {
    out.strategy = TaskRetryFixed{manager.strategy.fixedDelay.delay};
  } else {
    const auto& backoff = manager.strategy.exponentialBackoff;
    out.strategy = TaskRetryBackoff{backoff.initialDelay, backoff.maxDelay, backoff.factor, backoff.jitter};
  }
  return out;
}

// Which of the cluster tasks this node runs, by its role's task group.
std::array<bool, kClusterTaskTypes> task_flags(const Bootstrap& context) {
  std::array<bool, kClusterTaskTypes> flags;
  flags.fill(true);
  const auto& role_object = context.cluster_role();
  const schema::ClusterRole* role = role_object ? role_object->get<schema::ClusterRole>() : nullptr;
  if (role == nullptr) return flags;
  const auto& group = role->tasks;
  auto set_listed = [&flags](const std::vector<std::uint16_t>& tasks, bool value) {
    for (std::uint16_t task : tasks) {
      if (task < kClusterTaskTypes) flags[task] = value;
    }
  };
  switch (group.variant) {
    case schema::ClusterTaskGroup::kDisableAll: flags.fill(false); break;
    case schema::ClusterTaskGroup::kEnableSome:
      flags.fill(false);
      set_listed(group.enableSome.taskTypes, true);
      break;
    case schema::ClusterTaskGroup::kDisableSome: set_listed(group.disableSome.taskTypes, false); break;
    default: break;
  }
  return flags;
}

}  // namespace

std::optional<std::uint64_t> quarter_of_physical_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return std::nullopt;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(page_size), &bytes)) {
    return std::nullopt;
  }
  return bytes / 4;
}

NetworkConfig parse_network(Bootstrap& context) { return parse_network(context, generic::registry::types::now_seconds()); }

NetworkConfig parse_network(Bootstrap& context, std::int64_t now) {
  NetworkConfig out;
  const auto settings = read_singleton<schema::SystemSettings>(context);
  std::tie(out.acme_tls_alpn, out.acme_http) = acme_challenges(context);

  auto client = client_config_of(settings, context.node().hostname);
  out.hostname = client.server_host;
  out.client_config_head = std::move(client.template_head);
  out.client_config_tail = std::move(client.template_tail);
  out.client_config = std::move(client.document);
  out.dav_services = client.dav_services;

  out.http = network::parse_http(context, client.jmap_host);
  network::derive_service_hosts(out, settings, out.hostname);
  out.security = network::parse_security(context, now);
  out.contact_form = network::parse_contact_form(context);
  out.asn_lookup = network::parse_asn_lookup(context);
  out.task_retry = task_retry_of(read_singleton<schema::TaskManager>(context));

  if (settings.maxBufferedMemory) {
    out.max_buffered_memory = *settings.maxBufferedMemory;
  } else if (auto quarter = quarter_of_physical_memory()) {
    out.max_buffered_memory = *quarter;
  } else {
    context.push_warning({"Unable to detect the available memory, using 1 GiB for maxBufferedMemory", kSingletonId,
                          ObjectType(schema::SystemSettings::kKind),
                          v1::registry::Property(v1::store::registry::BootstrapWarning::kNoProperty)});
    out.max_buffered_memory = kOneGiB;
  }
  out.include_secrets = settings.includeSecrets;
  for (const auto& exchanger : settings.mailExchangers) {
    out.mail_exchangers.emplace_back(exchanger.value.hostname, exchanger.value.priority);
  }
  for (const auto& [protocol, service] : settings.services) out.services.emplace_back(protocol, service.hostname);
  out.tasks = task_flags(context);
  out.node_id = context.node().node_id;
  return out;
}

}  // namespace v1::common::config
