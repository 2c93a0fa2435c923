// Index keys of the web, protocol, listener, cluster and principal kinds:
// unique names and addresses, references, words and tenant keys; a mailing
// list's addresses share the accounts' space of addresses (its hook).
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/index_key.h"

namespace v016::registry {
namespace {

using testing::read;

IndexKeys keys_of_settings_index_keys(const Object& o) {
  IndexKeys keys;
  o.index_keys(keys);
  return keys;
}

IndexKey word_settings_index_keys(const char* w, Property p = Property(2)) { return IndexKey::index(p, IndexValue::text(w)); }

const ObjectType kDomainType = *ObjectType::parse("Domain");
const ObjectType kTenantType = *ObjectType::parse("Tenant");

TEST(SettingsIndexKeysTest, MailingListSharesTheAccountsAddresses) {
  auto o = read("MailingList", R"({"name": "team", "domainId": "f", "description": "All staff", "memberTenantId": "d",
      "aliases": {"0": {"name": "crew", "domainId": "g"}}, "recipients": {"ann@example.org": true}})");
  const IndexKeys want = {
      IndexKey::unique(Property(242), IndexValue::text("team"), IndexValue::integer(5), true),
      word_settings_index_keys("team"),
      IndexKey::reference(kDomainType, 5),
      word_settings_index_keys("all"),
      word_settings_index_keys("staff"),
      IndexKey::unique(Property(242), IndexValue::text("crew"), IndexValue::integer(6), true),
      word_settings_index_keys("crew"),
      IndexKey::reference(kDomainType, 6),
      IndexKey::reference(kTenantType, 3),
      IndexKey::index(Property(19), IndexValue::integer(3)),
      word_settings_index_keys("ann"),
      word_settings_index_keys("example"),
      word_settings_index_keys("org"),
  };
  EXPECT_EQ(keys_of_settings_index_keys(o), want);
  EXPECT_EQ(o.tenant_id(), 3u);
}

TEST(SettingsIndexKeysTest, UniqueNamesAndReferences) {
  struct Case {
    const char* kind;
    const char* json;
    IndexKeys want;
  } cases[] = {
      {"BlockedIp", R"({"address": "10.0.0.0/8"})",
       {IndexKey::unique(Property(44), IndexValue::bytes(std::string("\x0A\0\0\0\xFF\0\0\0", 8)))}},
      {"ClusterRole", R"({"name": "r", "listeners": {"@type": "DisableSome", "listenerIds": {"b": true}}})",
       {IndexKey::unique(Property(25), IndexValue::text("r")),
        IndexKey::reference(*ObjectType::parse("NetworkListener"), 1)}},
      {"ClusterRole", R"({"name": "r"})", {IndexKey::unique(Property(25), IndexValue::text("r"))}},
      {"EventTracingLevel", "{}", {IndexKey::unique(Property(372), IndexValue::small_integer(533))}},
      {"HttpLookup", R"({"namespace": "ns"})", {IndexKey::unique(Property(414), IndexValue::text("ns"), {}, true)}},
      {"NetworkListener", R"({"name": "smtp"})", {IndexKey::unique(Property(25), IndexValue::text("smtp"))}},
      {"Certificate", R"({"subjectAlternativeNames": {"mail.example.org": true}})",
       {word_settings_index_keys("mail", Property(178)), word_settings_index_keys("example", Property(178)), word_settings_index_keys("org", Property(178))}},
      {"PublicKey", R"({"accountId": "c"})",
       {IndexKey::reference(ObjectType(0), 2), IndexKey::index(Property(57), IndexValue::integer(2))}},
      {"OAuthClient", R"({"clientId": "app", "contacts": {"ops@x.org": true}, "memberTenantId": "b"})",
       {IndexKey::unique(Property(604), IndexValue::text("app")), word_settings_index_keys("ops"), word_settings_index_keys("org"),
        IndexKey::reference(kTenantType, 1), IndexKey::index(Property(19), IndexValue::integer(1))}},
      {"Http", "{}", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.json);
    EXPECT_EQ(keys_of_settings_index_keys(read(c.kind, c.json)), c.want);
  }
}

}  // namespace
}  // namespace v016::registry
