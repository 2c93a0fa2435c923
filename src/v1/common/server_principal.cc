// Server::try_principal and Server::principal: account records through the
// accounts cache, joined with their domain; the recovery administrator for
// its reserved id.
#include <algorithm>
#include <limits>

#include "v1/common/inner.h"
#include "v1/common/server.h"
#include "v1/registry/schema/account.h"
#include "v1/registry/schema/public_key.h"

namespace v1::common {
namespace {

using cache::CachedPrincipal;
using cache::EncryptionParams;
using cache::PrincipalRef;
using v1::registry::ObjectType;
using v1::registry::schema::Account;
using v1::registry::schema::EncryptionAtRest;
using v1::registry::schema::EncryptionSettings;
namespace StorageQuota = v1::registry::schema::StorageQuota;
namespace HeaderProtection = v1::registry::schema::HeaderProtection;

constexpr ObjectType kAccountKind{0};
constexpr ObjectType kPublicKeyKind{83};
constexpr std::uint32_t kRecoveryAdminId = 4294967295u;
// The account load's step that reads the encryption key.
constexpr std::string_view kAccountLoadStep = "v1/common/server_principal.cc:load_account:encryption";

std::uint32_t low_32(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

// An object limit: values past the 32-bit range mean "no limit" rather than
// their low bits.
std::uint32_t saturate_32(std::uint64_t v) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

std::expected<std::shared_ptr<const EncryptionParams>, trc::Error> load_encryption(const store::Registry& registry,
                                                                                  const EncryptionSettings& s) {
  auto params = std::make_shared<EncryptionParams>();
  params->header_protection = s.headerProtection != HeaderProtection::none;
  params->allow_spam_training = s.allowSpamTraining;
  params->encrypt_on_append = s.encryptOnAppend;
  auto read = registry.get(kPublicKeyKind, s.publicKey);
  if (!read) return std::unexpected(std::move(read.error()).caused_by(TW_TRC_LOCATION).caused_by(kAccountLoadStep));
  if (!*read) {
    params->key_info = EncryptionParams::kMissingKeyObject;
    return params;
  }
  // The key parser (OpenPGP and S/MIME readers) is not built yet: an account
  // whose mail is encrypted to a stored key cannot be loaded faithfully.
  return std::unexpected(trc::Error(trc::StoreEvent::NotSupported)
                             .details("the public key parser of encryption at rest is not yet available")
                             .caused_by(TW_TRC_LOCATION));
}

template <class Body>
void fill_common(CachedPrincipal& p, const Body& body, const std::array<std::uint32_t, 18>& defaults) {
  for (const auto& [kind, value] : body.quotas) {
    if (kind == StorageQuota::maxDiskQuota) {
      p.disk_quota = value;
    } else if (kind < cache::PrincipalExtras::kObjectQuotas) {
      if (!p.extras) p.extras.emplace();
      if (!p.extras->object_quotas) p.extras->object_quotas = defaults;
      (*p.extras->object_quotas)[kind] = saturate_32(value);
    }
  }
  p.addresses.reserve(1 + body.aliases.size());
  p.description = body.description;
  if (body.memberTenantId) p.tenant_id = low_32(*body.memberTenantId);
  p.locale = body.locale;
}

template <class Body>
void fill_addresses(CachedPrincipal& p, const Body& body, std::uint32_t domain_id) {
  p.addresses.emplace_back(body.name, domain_id);
  for (const auto& item : body.aliases) {
    if (item.value.enable) p.addresses.emplace_back(item.value.name, low_32(item.value.domainId));
  }
  p.addresses.shrink_to_fit();
}

trc::Error domain_missing(bool user, std::uint32_t account_id, std::uint32_t domain_id) {
  trc::Error e = trc::Error(trc::AuthEvent::Error)
                     .details(user ? "Domain not found for user account." : "Domain not found for group account.")
                     .ctx(trc::Key::AccountId, trc::Value::uint(account_id))
                     .ctx(trc::Key::Id, trc::Value::uint(domain_id));
  if (user) return std::move(e).caused_by(TW_TRC_LOCATION);
  return std::move(e).caused_by(TW_TRC_LOCATION);
}

std::expected<std::optional<PrincipalRef>, trc::Error> load_account(const Server& server, const cache::Caches& caches,
                                                                    std::uint32_t id) {
  auto read = caches.registry.get(kAccountKind, id);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::optional<PrincipalRef>();
  const Account& a = *(*read)->object.get<Account>();
  const bool user = a.variant == Account::kUser;
  const std::uint32_t domain_id = low_32(user ? a.user.domainId : a.group.domainId);

  auto domain = server.domain(domain_id);
  if (!domain) return std::unexpected(std::move(domain.error()));
  if (!*domain) return std::unexpected(domain_missing(user, id, domain_id));

  auto p = std::make_shared<CachedPrincipal>();
  const std::string& local = user ? a.user.name : a.group.name;
  p->name.reserve(local.size() + 1 + (**domain)->names.front().size());
  p->name = local + "@" + (**domain)->names.front();
  if (user) {
    fill_common(*p, a.user, caches.default_object_quotas);
    if (a.user.encryptionAtRest.variant == EncryptionAtRest::kEnabled) {
      auto encryption = load_encryption(caches.registry, a.user.encryptionAtRest.enabled);
      if (!encryption) return std::unexpected(std::move(encryption.error()));
      if (!p->extras) p->extras.emplace();
      p->extras->encryption = std::move(*encryption);
    }
    fill_addresses(*p, a.user, domain_id);
    p->member_of.reserve(a.user.memberGroupIds.size());
    for (auto g : a.user.memberGroupIds) p->member_of.push_back(low_32(g));
    p->kind = CachedPrincipal::kUser;
  } else {
    fill_common(*p, a.group, caches.default_object_quotas);
    fill_addresses(*p, a.group, domain_id);
    p->kind = CachedPrincipal::kGroup;
  }
  p->id = id;
  return std::optional<PrincipalRef>(std::move(p));
}

PrincipalRef recovery_admin(const store::Registry& registry) {
  auto p = std::make_shared<CachedPrincipal>();
  const auto& credential = registry.settings().recovery_admin;
  p->name = credential ? credential->first : "recovery-admin";
  p->description = "Recovery admin account";
  p->kind = 0;
  p->id = kRecoveryAdminId;
  return p;
}

}  // namespace

std::expected<std::optional<PrincipalRef>, trc::Error> Server::try_principal(std::uint32_t account_id) const {
  const cache::Caches& caches = inner->caches;
  if (!caches.principals) {
    return std::unexpected(trc::Error(trc::StoreEvent::NotConfigured).details("the cache set of the server is not built"));
  }
  cache::PrincipalCache& p = *caches.principals;
  return cache::get_or_load(
      p.account_loads, p.accounts, account_id, [&] { return load_account(*this, caches, account_id); },
      [](const PrincipalRef& r) { return cache::principal_weight(*r) + 4 + cache::kEntryOverhead; });
}

std::expected<PrincipalRef, trc::Error> Server::principal(std::uint32_t account_id) const {
  auto found = try_principal(account_id);
  if (!found) return std::unexpected(std::move(found.error()));
  if (*found) return std::move(**found);
  if (account_id == kRecoveryAdminId) return recovery_admin(inner->caches.registry);
  return std::unexpected(trc::Error(trc::AuthEvent::Error)
                             .details("Account not found.")
                             .ctx(trc::Key::AccountId, trc::Value::uint(account_id))
                             .caused_by(TW_TRC_LOCATION));
}

}  // namespace v1::common
