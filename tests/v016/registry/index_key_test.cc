#include "v016/registry/index_key.h"

#include <gtest/gtest.h>

#include "kind_test_util.h"

namespace v016::registry {
namespace {

using namespace testing;

IndexKeys keys_of(const Object& o) {
  IndexKeys keys;
  o.index_keys(keys);
  return keys;
}

IndexKey word(const char* w) { return IndexKey::index(Property(2), IndexValue::text(w)); }

const ObjectType kDomain = *ObjectType::parse("Domain");
const ObjectType kTenant = *ObjectType::parse("Tenant");
const ObjectType kPublicKey = *ObjectType::parse("PublicKey");

TEST(IndexTextWordsTest, Words) {
  IndexKeys keys;
  index_text_words(keys, Property(2), "Mail-Server 2 mail");
  EXPECT_EQ(keys, (IndexKeys{word("mail"), word("server")}));
  keys.clear();
  index_text_words(keys, Property(2), "\xC3\x96sel a \xC3\xA9");  // "Ösel a é"
  EXPECT_EQ(keys, (IndexKeys{word("\xC3\xB6sel"), word("\xC3\xA9")}));
  EXPECT_EQ(IndexValue::integer(7).to_bytes(), std::string("\0\0\0\0\0\0\0\7", 8));
  EXPECT_EQ(IndexValue::small_integer(1).to_bytes(), std::string("\0\1", 2));
}

TEST(IndexKeysTest, KindsWithoutKeys) {
  auto alert = read("Alert", "{}");
  EXPECT_TRUE(keys_of(alert).empty());
  EXPECT_FALSE(alert.tenant_id());
}

TEST(IndexKeysTest, AcmeProvider) {
  auto o = read("AcmeProvider", R"({"contact": {"Ops@Example.org": true}, "directory": "https://acme.test/dir",
                                   "memberTenantId": "h"})");
  EXPECT_EQ(keys_of(o), (IndexKeys{word("ops"), word("example"), word("org"), word("https"), word("acme"),
                                   word("test"), word("dir"), IndexKey::reference(kTenant, 7),
                                   IndexKey::index(Property(19), IndexValue::integer(7))}));
  EXPECT_EQ(o.tenant_id(), 7u);
  EXPECT_FALSE(read("AcmeProvider", "{}").tenant_id());
}

TEST(IndexKeysTest, UserAccount) {
  auto o = read("Account", R"({"@type": "User", "name": "jo", "domainId": "f", "memberGroupIds": {"h": true},
      "roles": {"@type": "Custom", "roleIds": {"c": true}}, "externalId": "x1",
      "aliases": {"0": {"name": "Jane", "domainId": "g"}},
      "encryptionAtRest": {"@type": "ChaCha20Poly1305", "publicKey": "j"}, "memberTenantId": "d"})");
  const IndexKeys want = {
      IndexKey::index(Property(0), IndexValue::small_integer(0)),
      IndexKey::unique(Property(242), IndexValue::text("jo"), IndexValue::integer(5), true),
      word("jo"),
      IndexKey::index(Property(25), IndexValue::text("jo")),
      IndexKey::reference(kDomain, 5),
      IndexKey::index(Property(221), IndexValue::integer(5)),
      IndexKey::reference(kTenant, 3),
      IndexKey::index(Property(19), IndexValue::integer(3)),
      IndexKey::reference(*ObjectType::parse("Role"), 2),
      IndexKey::unique(Property(242), IndexValue::text("Jane"), IndexValue::integer(6), true),
      word("jane"),
      IndexKey::reference(kDomain, 6),
      IndexKey::index(Property(933), IndexValue::text("x1")),
      IndexKey::reference(ObjectType(0), 7, IndexValue::small_integer(1)),
      IndexKey::index(Property(864), IndexValue::integer(7)),
      IndexKey::reference(kPublicKey, 9),
  };
  EXPECT_EQ(keys_of(o), want);
  EXPECT_EQ(o.tenant_id(), 3u);
}

TEST(IndexKeysTest, GroupAccountAndSettings) {
  auto g = read("Account", R"({"@type": "Group", "name": "a", "domainId": "b"})");
  const IndexKeys want = {
      IndexKey::index(Property(0), IndexValue::small_integer(1)),
      IndexKey::unique(Property(242), IndexValue::text("a"), IndexValue::integer(1), true),
      IndexKey::index(Property(25), IndexValue::text("a")),
      IndexKey::reference(kDomain, 1),
      IndexKey::index(Property(221), IndexValue::integer(1)),
  };
  EXPECT_EQ(keys_of(g), want);
  EXPECT_TRUE(keys_of(read("AccountSettings", R"({"encryptionAtRest": {"@type": "Disabled"}})")).empty());
  EXPECT_EQ(keys_of(read("AccountSettings", R"({"description": "Default set",
      "encryptionAtRest": {"@type": "Aes128", "publicKey": "c"}})")),
            (IndexKeys{word("default"), word("set"), IndexKey::reference(kPublicKey, 2)}));
}

}  // namespace
}  // namespace v016::registry
