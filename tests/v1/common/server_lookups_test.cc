// The account and domain lookups of the server handle on SQLite registries:
// domain records, account records joined with their domain, the recovery
// administrator, joined concurrent loads, and domain names with their
// lookup and negative caches.
#include "v1/common/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/temp_dir.h"
#include "support/v1_forwarding_backend.h"
#include "v1/common/inner.h"
#include "v1/registry/schema/account.h"
#include "v1/registry/schema/domain.h"
#include "v1/registry/schema/public_key.h"
#include "v1/store/error_helpers.h"
#include "v1/store/registry/keys.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"

namespace v1::common {
namespace {

using cache::CachedDomain;
using cache::CachedPrincipal;
using cache::PrincipalAddress;
using v1::registry::Object;
using v1::registry::ObjectType;
using v1::registry::schema::Account;
using v1::registry::schema::Domain;
using v1::registry::schema::EmailAlias;
using v1::registry::schema::EncryptionAtRest;
using v1::registry::schema::SubAddressing;
namespace StorageQuota = v1::registry::schema::StorageQuota;
using store::testing::event_name;
using store::testing::text_of;
using store::testing::uint_of;

// A back end that counts (and slows down) the reads of Account records.
class CountingAccountReads : public support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  store::Result<bool> get(uint8_t subspace, store::ByteView key, const store::ValueFn& found) override {
    if (key.size() >= 2 && key[0] == 0 && key[1] == 0 && subspace == account_subspace_) {
      ++account_reads;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return ForwardingBackend::get(subspace, key, found);
  }

  std::atomic<int> account_reads{0};

 private:
  const uint8_t account_subspace_ = store::ValueKey{0, 0, 0, store::registry::object_class(0, 1)}.subspace();
};

class ServerLookupsTest : public ::testing::Test {
 protected:
  ServerLookupsTest() {
    auto sqlite = tw::testing::open_sqlite_with_tables<store::sqlite::SqliteStore>(dir_ / "store.sqlite");
    counting_ = std::make_shared<CountingAccountReads>(sqlite);
    store_ = store::Store(counting_);
    start(store::Registry::Settings{});
  }

  void start(store::Registry::Settings settings) {
    registry_ = store::Registry(store_, std::move(settings));
    store::registry::Bootstrap bootstrap(*registry_);
    auto inner = std::make_shared<Inner>();
    inner->caches = cache::Caches::build(bootstrap, *registry_, cache::swap::SwapStores{store_, std::nullopt});
    inner->caches.default_object_quotas.fill(100);
    server_ = Server{inner, nullptr};
  }
  cache::Caches& caches() { return server_.inner->caches; }

  uint64_t add_domain(const Domain& d) {
    const Object object = Object::from(d);
    auto r = registry_->write(store::registry::InsertOp{std::nullopt, &object});
    EXPECT_TRUE(r && r->is_success()) << (r ? r->to_string() : r.error().to_string());
    return r ? r->id : 0;
  }
  void remove_domain(uint64_t id) {
    auto r = registry_->write(store::registry::DeleteOp{ObjectType(37), id, {}, nullptr});
    EXPECT_TRUE(r && r->is_success());
  }
  // Accounts are stored as raw records: some name domains or keys that do
  // not exist, which the registry writer would refuse.
  void put_raw(uint16_t kind, uint64_t id, const Object& object) {
    store::WriteBatch batch;
    batch.set(store::registry::object_class(kind, id), object.encode());
    ASSERT_TRUE(store_.commit(batch));
  }
  void put_account(uint64_t id, const Account& a) { put_raw(0, id, Object::from(a)); }

  static Domain domain_named(std::string name, std::vector<std::string> aliases = {}) {
    Domain d;
    d.name = std::move(name);
    d.aliases = std::move(aliases);
    return d;
  }

  tw::testing::TempDir dir_;
  std::shared_ptr<CountingAccountReads> counting_;
  store::Store store_;
  std::optional<store::Registry> registry_;
  Server server_;
};

std::vector<std::pair<std::string, uint32_t>> address_list(const CachedPrincipal& p) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (const PrincipalAddress& a : p.addresses) out.emplace_back(std::string(a.local_part()), a.domain_id());
  return out;
}

TEST_F(ServerLookupsTest, DomainRecordsKeepNamesFlagsAndCompilableRules) {
  struct DomainCase {
    const char* what;
    uint16_t sub_addressing;
    std::string rule_if;  // a custom rule's condition ("" for an empty rule)
    bool relaying;
    uint8_t flags;
    bool has_rule;
  };
  const DomainCase cases[] = {
      {"enabled, relaying", SubAddressing::kEnabled, "", true, 3, false},
      {"disabled", SubAddressing::kDisabled, "rcpt == 'x'", false, 0, false},
      {"custom rule over rcpt", SubAddressing::kCustom, "rcpt == 'a@b'", false, 2, true},
      {"custom rule over another variable", SubAddressing::kCustom, "sender == 'a@b'", false, 2, false},
      {"custom rule that does not parse", SubAddressing::kCustom, "((rcpt", false, 2, false},
      {"empty custom rule", SubAddressing::kCustom, "", false, 2, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Domain d = domain_named("d" + std::to_string(++n) + ".example", {"alias" + std::to_string(n) + ".example"});
    d.enable = false;
    d.allowRelaying = c.relaying;
    d.subAddressing.variant = c.sub_addressing;
    if (!c.rule_if.empty()) {
      d.subAddressing.custom.customRule.match.push_back({0, {c.rule_if, "'+'"}});
      d.subAddressing.custom.customRule.else_ = "false";
    }
    d.memberTenantId = std::nullopt;
    // Raw records: the registry writer refuses an empty rule's else.
    const uint64_t id = 100 + n;
    put_raw(37, id, Object::from(d));
    auto found = server_.domain(static_cast<uint32_t>(id));
    ASSERT_TRUE(found) << found.error().to_string();
    ASSERT_TRUE(*found);
    const CachedDomain& r = ***found;
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.names, (std::vector<std::string>{d.name, d.aliases[0]}));
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.custom_rule.has_value(), c.has_rule);
    if (c.has_rule && c.rule_if.empty()) {
      EXPECT_TRUE(r.custom_rule->conditions.empty());
    }
    EXPECT_FALSE(r.catch_all);
    // Cached: the same shared record.
    EXPECT_EQ(server_.domain(static_cast<uint32_t>(id))->value(), found->value());
  }
  auto missing = server_.domain(4000);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST_F(ServerLookupsTest, UserAccountJoinsItsDomainAndKeepsEnabledAliases) {
  const uint64_t d = add_domain(domain_named("Example.org"));
  Account a;
  a.variant = Account::kUser;
  a.user.name = "Jane";
  a.user.domainId = d;
  a.user.memberGroupIds = {7, (uint64_t{1} << 32) + 9};
  a.user.memberTenantId = 5;
  a.user.description = "desk";
  a.user.aliases = {{0, EmailAlias{true, "j.doe", d, std::nullopt}}, {1, EmailAlias{false, "off", 99, std::nullopt}},
                    {2, EmailAlias{true, std::string(30, 'l'), 12, std::nullopt}}};
  a.user.quotas = {{StorageQuota::maxDiskQuota, 1073741824}};
  put_account(10, a);

  auto found = server_.principal(10);
  ASSERT_TRUE(found) << found.error().to_string();
  const CachedPrincipal& p = **found;
  EXPECT_EQ(p.name, "Jane@Example.org");
  EXPECT_EQ(address_list(p), (std::vector<std::pair<std::string, uint32_t>>{
                                 {"Jane", d}, {"j.doe", d}, {std::string(30, 'l'), 12}}));
  EXPECT_TRUE(p.addresses[1].is_inline());
  EXPECT_FALSE(p.addresses[2].is_inline());
  EXPECT_EQ(p.member_of, (std::vector<uint32_t>{7, 9}));
  EXPECT_EQ(p.tenant_id, 5u);
  EXPECT_EQ(p.description, "desk");
  EXPECT_EQ(p.disk_quota, 1073741824u);
  EXPECT_FALSE(p.extras);
  EXPECT_EQ(p.kind, CachedPrincipal::kUser);
  EXPECT_EQ(p.fixed_word, 4294967295u);
  EXPECT_EQ(p.id, 10u);
  // Cached: the same shared record.
  EXPECT_EQ(server_.principal(10)->get(), found->get());
  EXPECT_GT(cache::principal_weight(p), cache::principal_weight(CachedPrincipal{}));
}

TEST_F(ServerLookupsTest, ObjectQuotasStartFromTheServerDefaultsAndSaturate) {
  const uint64_t d = add_domain(domain_named("q.example"));
  struct QuotaCase {
    std::vector<std::pair<uint16_t, uint64_t>> quotas;
    std::optional<std::pair<int, uint32_t>> changed;  // index and value; nullopt: no object quotas
  };
  const QuotaCase cases[] = {
      {{{StorageQuota::maxMailboxes, 10}}, std::pair<int, uint32_t>{1, 10}},
      {{{StorageQuota::maxMailboxes, 4294967296}}, std::pair<int, uint32_t>{1, 4294967295u}},
      {{{StorageQuota::maxPublicKeys, 3}, {StorageQuota::maxDiskQuota, 5}}, std::pair<int, uint32_t>{17, 3}},
      {{{StorageQuota::maxDiskQuota, 5}}, std::nullopt},
  };
  uint32_t id = 20;
  for (const auto& c : cases) {
    Account a;
    a.variant = Account::kGroup;
    a.group.name = "g";
    a.group.domainId = d;
    a.group.quotas = c.quotas;
    put_account(++id, a);
    auto p = server_.principal(id);
    ASSERT_TRUE(p) << p.error().to_string();
    EXPECT_EQ((*p)->kind, CachedPrincipal::kGroup);
    EXPECT_TRUE((*p)->member_of.empty());
    if (!c.changed) {
      EXPECT_FALSE((*p)->extras);
      EXPECT_EQ((*p)->disk_quota, 5u);
      continue;
    }
    ASSERT_TRUE((*p)->extras && (*p)->extras->object_quotas);
    std::array<uint32_t, 18> expected;
    expected.fill(100);
    expected[c.changed->first] = c.changed->second;
    EXPECT_EQ(*(*p)->extras->object_quotas, expected);
    EXPECT_FALSE((*p)->extras->encryption);
  }
}

TEST_F(ServerLookupsTest, EncryptionToAMissingKeyLoadsWithNoUsableKey) {
  const uint64_t d = add_domain(domain_named("e.example"));
  Account a;
  a.variant = Account::kUser;
  a.user.name = "enc";
  a.user.domainId = d;
  a.user.encryptionAtRest.variant = EncryptionAtRest::kEnabled;
  a.user.encryptionAtRest.enabled.publicKey = 555;
  a.user.encryptionAtRest.enabled.allowSpamTraining = true;
  put_account(30, a);
  auto p = server_.principal(30);
  ASSERT_TRUE(p) << p.error().to_string();
  ASSERT_TRUE((*p)->extras && (*p)->extras->encryption);
  const auto& e = *(*p)->extras->encryption;
  EXPECT_EQ(e.key_kind, cache::EncryptionParams::NO_USABLE_KEY);
  EXPECT_EQ(e.key_info, 255u);
  EXPECT_FALSE(e.legacy_key_wrap);
  EXPECT_EQ(e.method, 0);
  EXPECT_TRUE(e.header_protection);  // noConfidentiality
  EXPECT_TRUE(e.allow_spam_training);
  EXPECT_FALSE((*p)->extras->object_quotas);

  // A stored key needs the public key parser, which this build lacks: the
  // account does not load rather than load without its key.
  v1::registry::schema::PublicKey key;
  key.accountId = 31;
  key.key = "-----BEGIN PGP PUBLIC KEY BLOCK-----";
  put_raw(83, 556, Object::from(key));
  a.user.encryptionAtRest.enabled.publicKey = 556;
  put_account(31, a);
  auto refused = server_.principal(31);
  ASSERT_FALSE(refused);
  EXPECT_EQ(text_of(refused.error(), trc::Key::Details), "the public key parser of encryption at rest is not yet available");
  EXPECT_EQ(caches().principals->accounts.get(31), std::nullopt);
}

TEST_F(ServerLookupsTest, MissingAccountsAndDomainsGiveTheirErrors) {
  // No account: nothing, not remembered; principal turns it into auth.error.
  auto none = server_.try_principal(4294967294u);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto missing = server_.principal(4294967294u);
  ASSERT_FALSE(missing);
  EXPECT_EQ(event_name(missing.error()), "auth.error");
  EXPECT_EQ(text_of(missing.error(), trc::Key::Details), "Account not found.");
  EXPECT_EQ(uint_of(missing.error(), trc::Key::AccountId), 4294967294u);
  EXPECT_EQ(store::testing::context_keys(missing.error()),
            (std::vector<std::string>{"details", "accountId", "causedBy"}));

  // An account whose domain does not exist, user and group.
  for (const bool user : {true, false}) {
    Account a;
    a.variant = user ? Account::kUser : Account::kGroup;
    (user ? a.user.name : a.group.name) = "lost";
    (user ? a.user.domainId : a.group.domainId) = 77;
    put_account(40, a);
    start(store::Registry::Settings{});
    auto r = server_.principal(40);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "auth.error");
    EXPECT_EQ(text_of(r.error(), trc::Key::Details),
              user ? "Domain not found for user account." : "Domain not found for group account.");
    EXPECT_EQ(uint_of(r.error(), trc::Key::AccountId), 40u);
    EXPECT_EQ(uint_of(r.error(), trc::Key::Id), 77u);
    EXPECT_EQ(store::testing::context_keys(r.error()),
              (std::vector<std::string>{"details", "accountId", "id", "causedBy"}));
  }
}

TEST_F(ServerLookupsTest, ReservedIdGivesTheRecoveryAdministrator) {
  for (const bool with_credential : {false, true}) {
    store::Registry::Settings settings;
    if (with_credential) settings.recovery_admin = std::pair<std::string, std::string>("root-admin", "secret");
    start(settings);
    auto first = server_.principal(4294967295u);
    auto second = server_.principal(4294967295u);
    ASSERT_TRUE(first && second);
    const CachedPrincipal& p = **first;
    EXPECT_EQ(p.name, with_credential ? "root-admin" : "recovery-admin");
    EXPECT_EQ(p.description, "Recovery admin account");
    EXPECT_FALSE(p.tenant_id);
    EXPECT_TRUE(p.addresses.empty() && p.member_of.empty());
    EXPECT_EQ(p.disk_quota, 0u);
    EXPECT_FALSE(p.extras);
    EXPECT_EQ(p.kind, 0u);
    EXPECT_EQ(p.id, 4294967295u);
    EXPECT_EQ(p.locale, 0);
    EXPECT_NE(first->get(), second->get());  // built anew, never cached
    EXPECT_EQ(second->get()->name, p.name);
  }
}

TEST_F(ServerLookupsTest, ConcurrentMissesOfOneAccountReadItOnce) {
  const uint64_t d = add_domain(domain_named("c.example"));
  Account a;
  a.variant = Account::kUser;
  a.user.name = "both";
  a.user.domainId = d;
  put_account(50, a);
  counting_->account_reads = 0;
  std::atomic<bool> go{false};
  std::shared_ptr<const CachedPrincipal> seen[2];
  std::thread callers[2];
  for (int i = 0; i < 2; ++i) {
    callers[i] = std::thread([&, i] {
      while (!go) std::this_thread::yield();
      auto r = server_.try_principal(50);
      if (r && *r) seen[i] = **r;
    });
  }
  go = true;
  for (auto& t : callers) t.join();
  EXPECT_EQ(counting_->account_reads, 1);
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(ServerLookupsTest, DomainNamesAreFoldedCachedAndNegativeCached) {
  const uint64_t d = add_domain(domain_named("example.com", {"alias.example", "xn--bcher-kva.example"}));
  auto r = server_.domain_by_name("Example.COM");
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((**r)->id, d);
  cache::PrincipalCache& p = *caches().principals;
  // Every name of the domain is cached, as the record holds it.
  for (const char* n : {"example.com", "alias.example", "xn--bcher-kva.example"}) EXPECT_EQ(p.domain_names.get(n), d) << n;
  EXPECT_FALSE(p.domain_names.get("Example.COM"));

  // Non-ASCII names are looked up by their ASCII form.
  auto idn = server_.domain_by_name("B\xC3\xBC" "cher.example");
  ASSERT_TRUE(idn && *idn);
  EXPECT_EQ((**idn)->id, d);

  // A name that does not convert: nothing, and no cache changes.
  auto bad = server_.domain_by_name("a\xE2\x80\x8D" "b.example");
  ASSERT_TRUE(bad);
  EXPECT_FALSE(*bad);
  EXPECT_EQ(p.domain_names_negative.size(), 0u);

  // Misses are negative-cached under the folded name, the empty name too.
  for (const char* n : {"Missing.ORG", ""}) {
    auto m = server_.domain_by_name(n);
    ASSERT_TRUE(m);
    EXPECT_FALSE(*m);
  }
  EXPECT_TRUE(p.domain_names_negative.get("missing.org"));
  EXPECT_TRUE(p.domain_names_negative.get(""));

  // Answered from the caches once the domain is gone from the registry.
  remove_domain(d);
  auto cached = server_.domain_by_name("ALIAS.example");
  ASSERT_TRUE(cached && *cached);
  EXPECT_EQ((**cached)->id, d);
  // Once the domain record leaves its cache too, the stale name goes.
  p.domains.remove(static_cast<uint32_t>(d));
  auto gone = server_.domain_by_name("alias.example");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);
  EXPECT_FALSE(p.domain_names.get("alias.example"));
}

TEST_F(ServerLookupsTest, NameBeatsAliasAndNegativeEntriesHoldForTheirTimeToLive) {
  const uint64_t owner = add_domain(domain_named("shared.example"));
  add_domain(domain_named("other.example", {"shared.example"}));
  auto r = server_.domain_by_name("shared.example");
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((**r)->id, owner);

  // Within the time to live a miss is not read again.
  ASSERT_TRUE(server_.domain_by_name("later.example"));
  const uint64_t later = add_domain(domain_named("later.example"));
  auto still = server_.domain_by_name("later.example");
  ASSERT_TRUE(still);
  EXPECT_FALSE(*still);

  // With a time to live of zero every miss reads the registry.
  start(store::Registry::Settings{});
  caches().negative_ttl = v1::registry::types::Duration{};
  ASSERT_TRUE(server_.domain_by_name("later2.example"));
  EXPECT_EQ(caches().principals->domain_names_negative.get("later2.example"), 0u);
  const uint64_t later2 = add_domain(domain_named("later2.example"));
  auto found = server_.domain_by_name("later2.example");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((**found)->id, later2);
  auto first = server_.domain_by_name("later.example");
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((**first)->id, later);
}

TEST_F(ServerLookupsTest, StoreFailuresPassThroughAndCacheNothing) {
  // A registry over a store of kind none fails every read.
  registry_ = store::Registry(store::Store(), {});
  store::registry::Bootstrap bootstrap(*registry_);
  auto inner = std::make_shared<Inner>();
  inner->caches = cache::Caches::build(bootstrap, *registry_, cache::swap::SwapStores{});
  server_ = Server{inner, nullptr};

  auto by_name = server_.domain_by_name("x.example");
  ASSERT_FALSE(by_name);
  EXPECT_EQ(event_name(by_name.error()), "store.not-configured");
  const auto keys = store::testing::context_keys(by_name.error());
  EXPECT_GE(std::count(keys.begin(), keys.end(), "causedBy"), 2);
  EXPECT_EQ(caches().principals->domain_names_negative.size(), 0u);

  auto account = server_.principal(3);
  ASSERT_FALSE(account);
  EXPECT_EQ(event_name(account.error()), "store.not-configured");
  EXPECT_EQ(text_of(account.error(), trc::Key::Details), "<missing>");
  EXPECT_EQ(caches().principals->accounts.size(), 0u);
}

}  // namespace
}  // namespace v1::common
