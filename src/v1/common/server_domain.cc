// Server::domain and Server::domain_by_name: domain records through the
// domains cache, and domain names through the name caches and the
// registry's unique index of Domain names and aliases.
#include <algorithm>
#include <limits>

#include "v1/common/domain_name.h"
#include "v1/common/expr/vocabulary.h"
#include "v1/common/inner.h"
#include "v1/common/server.h"
#include "v1/registry/index/index_entry.h"
#include "v1/registry/property.h"
#include "v1/registry/schema/domain.h"
#include "v1/store/registry/keys.h"

namespace v1::common {
namespace {

using cache::CachedDomain;
using cache::DomainRef;
using v1::registry::ObjectType;
using v1::registry::Property;
using v1::registry::schema::Domain;
using v1::registry::schema::SubAddressing;

constexpr ObjectType kDomainKind{37};

Property named_property(std::string_view name) { return *Property::parse(name); }

trc::Error cache_set_missing() {
  return trc::Error(trc::StoreEvent::NotConfigured).details("the cache set of the server is not built");
}

std::expected<std::optional<DomainRef>, trc::Error> load_domain(const store::Registry& registry, std::uint32_t id) {
  auto read = registry.get(kDomainKind, id);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::optional<DomainRef>();
  const Domain& d = *(*read)->object.get<Domain>();

  auto record = std::make_shared<CachedDomain>();
  record->names.reserve(1 + d.aliases.size());
  record->names.push_back(d.name);
  for (const auto& alias : d.aliases) record->names.push_back(alias);
  if (d.directoryId) record->directory_id = static_cast<std::uint32_t>(*d.directoryId);
  if (d.memberTenantId) record->tenant_id = static_cast<std::uint32_t>(*d.memberTenantId);
  record->catch_all = d.catchAllAddress;
  if (d.allowRelaying) record->flags |= CachedDomain::ALLOW_RELAYING;
  if (d.allowScimProvisioning) record->flags |= CachedDomain::ALLOW_SCIM_PROVISIONING;
  if (d.subAddressing.variant != SubAddressing::kDisabled) record->flags |= CachedDomain::SUB_ADDRESSING;
  if (d.subAddressing.variant == SubAddressing::kCustom) {
    // A private build context: a rule that does not compile leaves the
    // domain without a rule, and its issues are dropped.
    store::registry::Bootstrap context(registry);
    expr::IfBlockSpec spec;
    spec.value = &d.subAddressing.custom.customRule;
    spec.variables = {*expr::find_variable("rcpt")};
    spec.property = named_property("customRule").id();
    expr::IfBlock rule = expr::IfBlock::from_default_text(context, id, kDomainKind, spec);
    if (context.issues().empty()) record->custom_rule = std::move(rule);
  }
  record->id = id;
  return std::optional<DomainRef>(std::move(record));
}

// The object named by the preferred existing unique key of `key`: the
// domain whose name it is, else one that has it as an alias.
store::Result<std::optional<std::uint64_t>> find_domain_id(const store::Registry& registry, std::string_view key) {
  for (const char* property : {"name", "aliases"}) {
    const auto entry = v1::registry::IndexEntry::primary_key(named_property(property), v1::registry::IndexValue::text(key));
    auto found = registry.store().get_object_key(store::ValueKey{0, 0, 0, store::registry::entry_class(kDomainKind.id(), 0, entry)});
    if (!found) return std::unexpected(std::move(found.error()).caused_by(TW_TRC_LOCATION));
    if (*found) return std::optional<std::uint64_t>((*found)->id);
  }
  return std::optional<std::uint64_t>();
}

// Whole seconds since the negative cache was made (0 before it).
std::uint64_t negative_cache_seconds(const cache::PrincipalCache& p) {
  const auto elapsed = std::chrono::steady_clock::now() - p.negative_created;
  return elapsed.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

bool negative_entry_live(const cache::PrincipalCache& p, std::uint32_t expiry) {
  const std::uint64_t s = negative_cache_seconds(p);
  return s < (std::uint64_t{1} << 32) && s < expiry;
}

// The expiry of a new negative entry: the elapsed time plus the time to
// live, rounded up to whole seconds and capped; 0 when the time to live is.
std::uint32_t negative_expiry(const cache::PrincipalCache& p, const v1::registry::types::Duration& ttl) {
  if (ttl.seconds == 0 && ttl.nanos == 0) return 0;
  const auto elapsed = std::max(std::chrono::steady_clock::duration::zero(), std::chrono::steady_clock::now() - p.negative_created);
  const auto total = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed) +
                     std::chrono::seconds(std::min<std::uint64_t>(ttl.seconds, 1ULL << 40)) + std::chrono::nanoseconds(ttl.nanos);
  const std::uint64_t ns = static_cast<std::uint64_t>(total.count());
  const std::uint64_t secs = ns / 1000000000 + (ns % 1000000000 != 0 ? 1 : 0);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(secs, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::expected<std::optional<DomainRef>, trc::Error> Server::domain(std::uint32_t domain_id) const {
  const cache::Caches& caches = inner->caches;
  if (!caches.principals) return std::unexpected(cache_set_missing());
  cache::PrincipalCache& p = *caches.principals;
  return cache::get_or_load(
      p.domain_loads, p.domains, domain_id, [&] { return load_domain(caches.registry, domain_id); },
      [](const DomainRef& d) { return cache::weigh_domain(*d) + 4 + cache::kEntryOverhead; });
}

std::expected<std::optional<DomainRef>, trc::Error> Server::domain_by_name(std::string_view name) const {
  const cache::Caches& caches = inner->caches;
  if (!caches.principals) return std::unexpected(cache_set_missing());
  cache::PrincipalCache& p = *caches.principals;
  const auto key = domain_lookup_key(name);
  if (!key) return std::optional<DomainRef>();

  if (auto id = p.domain_names.get(*key)) {
    auto found = domain(*id);
    if (!found) return std::unexpected(std::move(found.error()));
    if (!*found) p.domain_names.remove(*key);
    return found;
  }
  if (auto expiry = p.domain_names_negative.get(*key)) {
    if (negative_entry_live(p, *expiry)) return std::optional<DomainRef>();
    p.domain_names_negative.remove_if(*key, [&](std::uint32_t e) { return !negative_entry_live(p, e); });
  }

  auto object = find_domain_id(caches.registry, *key);
  if (!object) return std::unexpected(std::move(object.error()).caused_by(TW_TRC_LOCATION));
  if (!*object) {
    p.domain_names_negative.insert(*key, negative_expiry(p, caches.negative_ttl), cache::name_entry_weight(*key));
    return std::optional<DomainRef>();
  }
  const auto domain_id = static_cast<std::uint32_t>(**object);
  auto found = domain(domain_id);
  if (!found || !*found) return found;
  for (const auto& n : (**found)->names) p.domain_names.insert(n, domain_id, cache::name_entry_weight(n));
  return found;
}

}  // namespace v1::common
