#include "v1/common/config/inner/build.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fmt/format.h>
#include <set>
#include <string>

#include "generic/utils/http/http.h"
#include "v1/common/cache/caches.h"
#include "v1/common/config/build.h"
#include "v1/common/config/tls_certificates.h"
#include "v1/common/inner.h"
#include "v1/common/storage/change_id.h"
#include "generic/tls/self_signed.h"
#include "v1/registry/schema/cluster.h"
#include "v1/registry/schema/metric_settings.h"

namespace v1::common::config::inner {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

constexpr std::uint16_t kMaxNodeId = 511;
constexpr std::uint16_t kCertificateKind = 23;

void find_cluster_role(Bootstrap& context) {
  const auto& role = context.node().role;
  if (!role) return;
  for (auto& listed : context.list(ObjectType(schema::ClusterRole::kKind))) {
    if (listed.object.get<schema::ClusterRole>()->name == *role) {
      context.set_cluster_role(std::move(listed.object));
      return;
    }
  }
  context.push_issue(v1::store::registry::MessageIssue{ObjectType::kSingletonId, ObjectType(schema::ClusterRole::kKind),
                                                       "Cluster role \"" + *role + "\" not found in registry"});
}

std::int64_t seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<generic::tls::CertifiedKey> fallback_certificate(Bootstrap& context, const std::set<std::string>& names) {
  auto first = generic::tls::self_signed_certified_key(std::vector<std::string>(names.begin(), names.end()));
  if (first) return std::move(*first);
  context.push_issue(v1::store::registry::MessageIssue{ObjectType::kSingletonId, ObjectType(kCertificateKind),
                                                       "Failed to build self-signed TLS certificate: " + first.error()});
  auto local = generic::tls::self_signed_certified_key({"localhost"});
  if (local) return std::move(*local);
  return std::nullopt;
}

std::string failure_message(const Bootstrap& context) {
  std::string text = "the migrated v1 settings do not load: ";
  bool first = true;
  for (const auto& issue : context.issues()) {
    if (!first) text += "; ";
    first = false;
    text += v1::store::registry::issue_debug_form(issue);
  }
  return text;
}

// The account limits in the order of the StorageQuota enumeration
// (maxEmails 0 to maxPublicKeys 17), as principals carry them.
std::array<std::uint32_t, cache::PrincipalExtras::kObjectQuotas> default_object_quotas(const AccountLimits& l) {
  return {l.messages,      l.mailboxes,   l.submissions,         l.identities,    l.participant_identities,
          l.scripts,       l.subscriptions, l.calendars,         l.events,        l.event_notifications,
          l.address_books, l.contacts,    l.files,               l.folders,       l.masked_addresses,
          l.app_passwords, l.api_keys,    l.public_keys};
}

}  // namespace

std::expected<void, BuildError> build(const v1::store::Registry& registry, const Bootstrap::Filter& filter,
                                       ServerCell& cell) {
  // 1. Values are compressed without a dictionary; nothing to load here.
  // 2. Already built.
  if (cell.get()) return {};

  // 3. Start-up context and the node's cluster role.
  Bootstrap context(registry, filter);
  find_cluster_role(context);

  // 4. Stores.
  auto stores = v1::store::build::build_stores(context);

  // 5. Channels and the shared map.
  auto inner = std::make_shared<Inner>();
  for (auto* channel : {&inner->channel_a, &inner->channel_b, &inner->channel_c}) {
    auto [sender, receiver] = rt::bounded_channel<Inner::BackgroundMessage>(1024);
    receiver.close();
    *channel = std::move(sender);
  }

  // 6. Telemetry check: the Metrics singleton is read; the telemetry
  //    settings reader is still to come and this stage starts no telemetry.
  context.singleton(ObjectType(schema::Metrics::kKind));

  // 7. Settings core.
  std::unique_ptr<Core> core = config::build(std::move(stores), context);

  // 8. TLS certificates: the names they were registered for, or
  //    "localhost" when there are none. The certificate map is not kept:
  //    this stage serves no TLS connections.
  const std::int64_t certificates_now = std::max<std::int64_t>(seconds_now(), 0);
  CertificateMap certificates;
  std::set<std::string> names;
  read_tls_certificates(context, certificates_now, certificates, names);
  if (names.empty()) names.insert("localhost");

  // 9. Identifier generator.
  const std::uint16_t node_id = registry.settings().node_id;
  if (node_id > kMaxNodeId)
    return std::unexpected(
        BuildError{fmt::format("Node id {} exceeds {}, panicking to avoid data corruption", node_id, kMaxNodeId)});
  if (storage::node_id() != node_id) storage::set_node_id(node_id);
  const std::int64_t now = seconds_now();
  if (now < static_cast<std::int64_t>(inner->id_generator.epoch_seconds))
    return std::unexpected(BuildError{"Invalid system time, panicking to avoid data corruption"});
  inner->id_generator.node_id = node_id;

  // 10. Web applications.
  inner->swap_web_applications(
      std::make_shared<const std::vector<WebApplication>>(read_web_applications(context)));
  // 11. Blocked addresses.
  inner->blocked = read_blocked_addresses(context, static_cast<std::uint64_t>(now));
  // 12. Lookup stores: their reader is still to come (none).
  // 13. Fallback certificate.
  inner->fallback_certificate = fallback_certificate(context, names);
  // 14. TLS client configurations.
  auto verified = generic::utils::http::build_tls_connector_config(false);
  auto any = generic::utils::http::build_tls_connector_config(true);
  if (!verified || !any)
    return std::unexpected(
        BuildError{"Failed to build TLS connectors: " + (verified ? any.error() : verified.error())});
  inner->tls_verified = std::make_shared<const platform::http::TlsClientConfig>(std::move(*verified));
  inner->tls_accept_any = std::make_shared<const platform::http::TlsClientConfig>(std::move(*any));
  // 15. The cache set with its swap tier, and the default per-account object
  //     limits the principal cache gives accounts without their own.
  inner->caches = cache::Caches::build(context, core->storage.registry, {core->storage.data, core->storage.blob});
  inner->caches.default_object_quotas = default_object_quotas(core->email.limits);

  // 16. Decision.
  if (context.store_error_recorded()) return std::unexpected(BuildError{failure_message(context)});
  std::shared_ptr<Core> shared_core = std::move(core);
  inner->swap_core(shared_core);
  // A second build that filled the cell meanwhile wins; this one is dropped.
  cell.set(Server{inner, std::move(shared_core)});
  return {};
}

}  // namespace v1::common::config::inner
