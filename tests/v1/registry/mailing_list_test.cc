// Index entries of the kinds whose keys a hook adds beside the field rules
// (mailing_list.toml): a mailing list's addresses as global keys, the
// (namespace, key) pair of the in-memory lookup tables. Their JSON and
// stored forms are in the case tables mailing_list.toml,
// memory_lookup_key.toml and memory_lookup_key_value.toml.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "v1/registry/object.h"
#include "v1/registry/schema/account.h"
#include "v1/registry/schema/mailing_list.h"

namespace v1::registry {
namespace {

Property prop_mailing_list(const char* name) { return Property::parse(name).value(); }

// Index keys borrow their texts from the object, so the object stays alive
// (at a fixed address) beside its keys.
struct Keyed {
  std::unique_ptr<Object> object;
  IndexKeySet keys;
  bool contains(const IndexEntry& e) const { return keys.contains(e); }
  std::size_t size() const { return keys.size(); }
};

Keyed keys_of(Object object) {
  Keyed out{std::make_unique<Object>(std::move(object)), {}};
  out.object->index_keys(out.keys);
  return out;
}

TEST(MailingListTest, AddressesAreGlobalKeysBesideTheFieldRules) {
  schema::MailingList list;
  list.name = "team-list";
  list.domainId = 5;
  list.description = "Ops";
  list.aliases.push_back({0, {true, "info", 6, std::nullopt}});
  list.memberTenantId = 7;
  list.recipients = {"ann@example.org"};
  const auto keys = keys_of(Object::from(list));
  const ObjectType domain = ObjectType::parse("Domain").value(), tenant = ObjectType::parse("Tenant").value();
  for (const IndexEntry& e : {
           IndexEntry::primary_key(prop_mailing_list("email"), IndexValue::text("team-list"), IndexValue::u32(5), true),
           IndexEntry::primary_key(prop_mailing_list("email"), IndexValue::text("info"), IndexValue::u32(6), true),
           IndexEntry::indexed(prop_mailing_list("text"), IndexValue::text("team")),
           IndexEntry::indexed(prop_mailing_list("text"), IndexValue::text("list")),
           IndexEntry::indexed(prop_mailing_list("text"), IndexValue::text("ops")),
           IndexEntry::indexed(prop_mailing_list("text"), IndexValue::text("info")),
           IndexEntry::indexed(prop_mailing_list("text"), IndexValue::text("ann")),
           IndexEntry::indexed(prop_mailing_list("text"), IndexValue::text("example")),
           IndexEntry::indexed(prop_mailing_list("text"), IndexValue::text("org")),
           IndexEntry::foreign_key(domain, 5),
           IndexEntry::foreign_key(domain, 6),
           IndexEntry::foreign_key(tenant, 7),
           IndexEntry::indexed(prop_mailing_list("memberTenantId"), IndexValue::u64(7)),
       })
    EXPECT_TRUE(keys.contains(e));
  EXPECT_EQ(keys.size(), 13u);
}

// The same address held by a list and by an account is one key, so the
// registry refuses the second.
TEST(MailingListTest, AddressKeyIsTheOneAnAccountHas) {
  schema::MailingList list;
  list.name = "jdoe";
  list.domainId = 5;
  schema::Account account;
  account.user.name = "jdoe";
  account.user.domainId = 5;
  const auto list_keys = keys_of(Object::from(list));
  const auto account_keys = keys_of(Object::from(account));
  const auto address = IndexEntry::primary_key(prop_mailing_list("email"), IndexValue::text("jdoe"), IndexValue::u32(5), true);
  EXPECT_TRUE(list_keys.contains(address));
  EXPECT_TRUE(account_keys.contains(address));
}

TEST(MemoryLookupTest, NamespaceAndKeyAreAUniquePair) {
  schema::MemoryLookupKey key;
  key.namespace_ = "ns";
  key.key = "k";
  schema::MemoryLookupKeyValue pair;
  pair.namespace_ = "ns";
  pair.key = "k";
  pair.value = "v";
  for (const auto& keys : std::array{keys_of(Object::from(key)), keys_of(Object::from(pair))}) {
    EXPECT_TRUE(keys.contains(
        IndexEntry::primary_key(prop_mailing_list("namespace"), IndexValue::text("ns"), IndexValue::text("k"), true)));
    EXPECT_TRUE(keys.contains(IndexEntry::indexed(prop_mailing_list("namespace"), IndexValue::text("ns"))));
    EXPECT_EQ(keys.size(), 2u);
  }
}

TEST(MaskedEmailTest, RefersToItsAccount) {
  schema::MaskedEmail masked;
  masked.accountId = 9;
  masked.email = "x@example.org";
  const auto keys = keys_of(Object::from(masked));
  EXPECT_TRUE(keys.contains(IndexEntry::foreign_key(ObjectType(0), 9)));
  EXPECT_TRUE(keys.contains(IndexEntry::indexed(prop_mailing_list("accountId"), IndexValue::u64(9))));
  EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
}  // namespace v1::registry
