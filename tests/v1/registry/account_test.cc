// The Account kind beyond its case table (tests/fixtures/registry/v1/account.toml):
// defaults taken at decoding time, credentials renumbered by position,
// validation of values JSON cannot give, and index entries.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/account.h"
#include "v1/registry/schema/locale.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry {
namespace {

using schema::Account;
using support::hex;

const ObjectType kKind = ObjectType(Account::kKind);

Account jdoe() {
  Account a{};
  a.variant = Account::kUser;
  a.user.name = "jdoe";
  a.user.domainId = 5;
  a.user.createdAt = 1700000000;
  return a;
}

std::optional<Account> decode(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(kKind, bytes);
  if (!o) return std::nullopt;
  return *o->get<Account>();
}

Property prop(const char* name) { return Property::parse(name).value(); }

TEST(AccountTest, FewerFieldsTakeTheDefaults) {
  // name, domainId and credentials only.
  const auto before = engine::now_seconds();
  auto a = decode(hex("00 01 26 00 07 01 09 6A 64 6F 65 0B 01"));
  ASSERT_TRUE(a);
  EXPECT_GE(a->user.createdAt, before);
  EXPECT_EQ(a->user.locale, schema::Locale::en_US);
  EXPECT_EQ(a->user.roles.variant, schema::UserRoles::kUser);
  EXPECT_EQ(a->user.encryptionAtRest.variant, schema::EncryptionAtRest::kDisabled);
}

TEST(AccountTest, CredentialsAreRenumberedByPosition) {
  Account a = jdoe();
  a.user.credentials.push_back({4, {}});
  a.user.credentials.push_back({9, {}});
  a.user.credentials[1].value.variant = schema::Credential::kApiKey;
  auto back = decode(Object::from(a).encode());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->user.credentials.size(), 2u);
  EXPECT_EQ(back->user.credentials[0].number, 0u);
  EXPECT_EQ(back->user.credentials[1].number, 1u);
  EXPECT_EQ(back->user.credentials[1].value.variant, schema::Credential::kApiKey);
}

TEST(AccountTest, ValidationOfAUserInOrder) {
  Account a{};
  a.user.createdAt = std::numeric_limits<std::int64_t>::max();
  a.user.credentials.push_back({0, {}});
  schema::Credential api{};
  api.variant = schema::Credential::kApiKey;
  api.apiKey.secret = "s";
  api.apiKey.description = "d";
  api.apiKey.createdAt = 0;
  api.apiKey.allowedIps.push_back(types::IpAddrOrMask{});
  a.user.credentials.push_back({1, api});
  a.user.memberGroupIds = {types::kUnsetId};
  a.user.aliases.push_back({0, {}});
  a.user.externalId = "";
  a.user.encryptionAtRest.variant = schema::EncryptionAtRest::kEnabled;
  ValidationErrors errors;
  EXPECT_FALSE(Object::from(a).validate(errors));
  const ValidationErrors expected{
      ValidationError::required(prop("name")),
      ValidationError::required(prop("domainId")),
      ValidationError::invalid(prop("credentialId"), "p333333333333"),
      ValidationError::required(prop("secret")),
      ValidationError::invalid(prop("credentialId"), "p333333333333"),
      ValidationError::invalid(prop("allowedIps"), "0.0.0.0/0"),
      ValidationError::invalid(prop("createdAt"), types::format_datetime(std::numeric_limits<std::int64_t>::max())),
      ValidationError::required(prop("memberGroupIds")),
      ValidationError::required(prop("name")),
      ValidationError::required(prop("domainId")),
      ValidationError::required(prop("externalId")),
      ValidationError::required(prop("publicKey")),
  };
  EXPECT_EQ(errors, expected);
}

TEST(AccountTest, IndexEntriesOfAUser) {
  Account a = jdoe();
  a.user.description = "Head Ops";
  a.user.memberGroupIds = {9};
  a.user.aliases.push_back({0, {true, "john", 6, std::nullopt}});
  const Object object = Object::from(a);
  IndexKeySet keys;
  object.index_keys(keys);
  const ObjectType account(0), domain = ObjectType::parse("Domain").value();
  for (const IndexEntry& e : {
           IndexEntry::indexed(prop("@type"), IndexValue::u16(0)),
           IndexEntry::primary_key(prop("email"), IndexValue::text("jdoe"), IndexValue::u32(5), true),
           IndexEntry::primary_key(prop("email"), IndexValue::text("john"), IndexValue::u32(6), true),
           IndexEntry::indexed(prop("text"), IndexValue::text("jdoe")),
           IndexEntry::indexed(prop("text"), IndexValue::text("john")),
           IndexEntry::indexed(prop("text"), IndexValue::text("head")),
           IndexEntry::indexed(prop("text"), IndexValue::text("ops")),
           IndexEntry::indexed(prop("name"), IndexValue::text("jdoe")),
           IndexEntry::foreign_key(domain, 5),
           IndexEntry::foreign_key(domain, 6),
           IndexEntry::indexed(prop("domainId"), IndexValue::u64(5)),
           IndexEntry::foreign_key(account, 9, IndexValue::u16(1)),
           IndexEntry::indexed(prop("memberGroupIds"), IndexValue::u64(9)),
       })
    EXPECT_TRUE(keys.contains(e));
  EXPECT_EQ(keys.size(), 13u);
}

}  // namespace
}  // namespace v1::registry
