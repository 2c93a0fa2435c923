// Published public keys, the encryption settings and recipients' keys
// beyond their case tables (tests/fixtures/registry/v1/public_key.toml,
// encryption.toml, external_public_key.toml): dates taken at the time of
// decoding, stored lists JSON cannot give (repeated kinds, empty texts), the
// largest date-time, and the index entries.
#include <gtest/gtest.h>

#include <limits>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/engine.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/encryption.h"
#include "v1/registry/schema/external_public_key.h"
#include "v1/registry/schema/public_key.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::Encryption;
using schema::ExternalPublicKey;
using schema::PublicKey;
using support::hex;

constexpr std::int64_t kLatestPublicKeys = std::numeric_limits<std::int64_t>::max();

template <class T>
std::optional<T> decode_public_keys(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(ObjectType(T::kKind), bytes);
  if (!o) return std::nullopt;
  return *o->template get<T>();
}

std::vector<std::string> findings_public_keys(const Object& o) {
  ValidationErrors errors;
  o.validate(errors);
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.to_string());
  return out;
}

Property prop_public_keys(const char* name) { return Property::parse(name).value(); }

// Text entries borrow from the object: it must outlive the set.
IndexKeySet keys_of_public_keys(const Object& object) {
  IndexKeySet keys;
  object.index_keys(keys);
  return keys;
}

std::string invalid_latest(const char* property) {
  return "Invalid value '" + types::format_datetime(kLatestPublicKeys) + "' for property '" + property + "'";
}

TEST(PublicKeyTest, ThreeStoredFieldsTakeTheTimeOfDecoding) {
  const auto before = engine::now_seconds();
  auto k = decode_public_keys<PublicKey>(hex("00 22 00 07 07 00 03 03 6B 03 64"));
  ASSERT_TRUE(k);
  EXPECT_EQ(k->accountId, 1u);
  EXPECT_EQ(k->key, "k");
  EXPECT_GE(k->createdAt, before);
  EXPECT_LE(k->createdAt, engine::now_seconds());
  EXPECT_FALSE(k->expiresAt);
}

TEST(PublicKeyTest, LatestDatesAndEmptyAddressesInFieldOrder) {
  PublicKey k;
  k.accountId = 1;
  k.key = "k";
  k.description = "d";
  k.createdAt = kLatestPublicKeys;
  k.expiresAt = kLatestPublicKeys;
  k.emailAddresses = {"", "a@example.org", ""};
  EXPECT_EQ(findings_public_keys(Object::from(k)),
            (std::vector<std::string>{invalid_latest("createdAt"), invalid_latest("expiresAt"),
                                      "Property 'emailAddresses' is required",
                                      "Property 'emailAddresses' is required"}));
}

TEST(PublicKeyTest, IndexEntries) {
  PublicKey k;
  k.accountId = 3;
  k.key = "k";
  k.description = "Work key";
  const Object object = Object::from(k);
  const auto keys = keys_of_public_keys(object);
  EXPECT_TRUE(keys.contains(IndexEntry::foreign_key(ObjectType::parse("Account").value(), 3)));
  EXPECT_TRUE(keys.contains(IndexEntry::indexed(prop_public_keys("accountId"), IndexValue::u64(3))));
  EXPECT_EQ(keys.size(), 2u);
}

TEST(EncryptionTest, StoredRepeatedKindIsKeptAndWrittenOnce) {
  // The default record with the key kinds stored as smime, smime.
  const auto bytes = hex(
      "00 1A 02 1F 0B 15 EA 00 05 01 03 9E 00 05 01 39 69 73 5F 6C 6F 63 61 6C 5F 64 6F 6D 61 69 6E 28 72 63 70 74 5F "
      "64 6F 6D 61 69 6E 29 0F 64 69 73 61 62 6C 65 1B 6F 70 70 6F 72 74 75 6E 69 73 74 69 63 36 00 05 01 01 13 68 61 72 "
      "76 65 73 74 65 64 05 03 03 05 8E 00 05 01 01 3F 21 69 73 5F 6C 6F 63 61 6C 5F 64 6F 6D 61 69 6E 28 73 65 6E 64 65 "
      "72 5F 64 6F 6D 61 69 6E 29 01 22 4E 08 C0 65 52 08 C0 65 52 08 D0 12 13");
  auto e = decode_public_keys<Encryption>(bytes);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->gatewayMethods, (std::vector<std::uint16_t>{schema::PublicKeyKind::smime, schema::PublicKeyKind::smime}));
  EXPECT_EQ(Object::from(*e).encode(), bytes);
  EXPECT_EQ(Object::from(*e).serialize()["gatewayMethods"], Json::parse(R"({"smime": true})"));
}

TEST(EncryptionTest, EachEmptyKeyserverIsReported) {
  Encryption e;
  e.hkpServers = {"", "hkps://keys.example", ""};
  EXPECT_EQ(findings_public_keys(Object::from(e)),
            (std::vector<std::string>{"Property 'hkpServers' is required", "Property 'hkpServers' is required"}));
}

TEST(ExternalPublicKeyTest, DatesNotStoredAreTheTimeOfDecoding) {
  const auto before = engine::now_seconds();
  auto none = decode_public_keys<ExternalPublicKey>(hex("00 0A 00 01 01"));
  ASSERT_TRUE(none);
  EXPECT_GE(none->firstSeen, before);
  EXPECT_GE(none->lastSeen, before);
  ExternalPublicKey defaults;
  defaults.firstSeen = none->firstSeen;
  defaults.lastSeen = none->lastSeen;
  EXPECT_EQ(*none, defaults);

  // Sixteen fields: firstSeen (2024-01-01) is stored, lastSeen is not.
  auto sixteen = decode_public_keys<ExternalPublicKey>(hex("00 4E 00 21 21 00 00 03 78 01 01 01 01 01 80 00 92 65 00 00 00 00"));
  ASSERT_TRUE(sixteen);
  EXPECT_EQ(sixteen->emailAddress, "x");
  EXPECT_EQ(sixteen->firstSeen, 1704067200);
  EXPECT_GE(sixteen->lastSeen, before);
  EXPECT_LE(sixteen->lastSeen, engine::now_seconds());
}

TEST(ExternalPublicKeyTest, FindingsInFieldOrder) {
  ExternalPublicKey k;
  k.key = "";
  k.blockedFingerprints = {"", "AB", ""};
  EXPECT_EQ(findings_public_keys(Object::from(k)),
            (std::vector<std::string>{"Property 'emailAddress' is required", "Property 'key' is required",
                                      "Property 'blockedFingerprints' is required",
                                      "Property 'blockedFingerprints' is required"}));

  ExternalPublicKey dated;
  dated.emailAddress = "x";
  dated.smimeSignedAt = dated.firstSeen = dated.lastSeen = kLatestPublicKeys;
  dated.lastChecked = dated.nextCheckAt = dated.expiresAt = dated.nextExpiresAt = kLatestPublicKeys;
  EXPECT_EQ(findings_public_keys(Object::from(dated)),
            (std::vector<std::string>{invalid_latest("smimeSignedAt"), invalid_latest("firstSeen"),
                                      invalid_latest("lastSeen"), invalid_latest("lastChecked"),
                                      invalid_latest("nextCheckAt"), invalid_latest("expiresAt"),
                                      invalid_latest("nextExpiresAt")}));

  // Texts of spaces only are not empty.
  ExternalPublicKey spaces;
  spaces.emailAddress = " ";
  spaces.key = " ";
  EXPECT_TRUE(findings_public_keys(Object::from(spaces)).empty());
}

TEST(ExternalPublicKeyTest, IndexEntries) {
  ExternalPublicKey k;
  k.emailAddress = "r@example.net";
  k.status = schema::ExternalPublicKeyStatus::pendingApproval;
  k.kind = schema::PublicKeyKind::smime;
  k.fingerprint = "AB12";
  k.nextCheckAt = 5;
  k.expiresAt = 6;
  k.description = "Partner";
  const Object object = Object::from(k);
  const auto keys = keys_of_public_keys(object);
  for (const IndexEntry& e : {
           IndexEntry::primary_key(prop_public_keys("emailAddress"), IndexValue::text("r@example.net")),
           IndexEntry::indexed(prop_public_keys("status"), IndexValue::u16(2)),
           IndexEntry::indexed(prop_public_keys("kind"), IndexValue::u16(1)),
           IndexEntry::indexed(prop_public_keys("fingerprint"), IndexValue::text("AB12")),
           IndexEntry::indexed(prop_public_keys("nextCheckAt"), IndexValue::u64(5)),
           IndexEntry::indexed(prop_public_keys("expiresAt"), IndexValue::u64(6)),
       })
    EXPECT_TRUE(keys.contains(e));
  EXPECT_EQ(keys.size(), 6u);

  // Without a kind, fingerprint or dates: the address and the status only.
  ExternalPublicKey bare;
  bare.emailAddress = "r@example.net";
  const Object bare_object = Object::from(bare);
  EXPECT_EQ(keys_of_public_keys(bare_object).size(), 2u);
}

}  // namespace
}  // namespace v1::registry
