#include "mapping/convert.h"

#include <gtest/gtest.h>

namespace mapping {
namespace {

using platform::json::Json;

SourceObject input(std::string kind, std::string id, Json value) {
  return SourceObject{*parse_reference(id), std::move(kind), std::move(value)};
}

TEST(ConversionFacts, GatheredFromEveryInput) {
  const std::string cert = "  -----BEGIN CERTIFICATE-----\nMII...\n-----END CERTIFICATE-----";
  const std::vector<SourceObject> inputs = {
      SourceObject{ObjectId::singleton(), "x:Email", {{"encryptOnAppend", true}}},
      input("x:PublicKey", "b", {{"key", cert}}),
      // An OpenPGP armour block is never a certificate, whatever its label says.
      input("x:PublicKey", "c", {{"key", "-----BEGIN PGP CERTIFICATE BLOCK-----"}}),
      input("x:PublicKey", "#named", {{"key", cert}}),
      input("x:PublicKey", "e", {{"key", "-----BEGIN CERTIFICATE"}}),
      input("x:UserAccount", "f", {{"encryptionAtRest", {{"@type", "Aes256Gcm"}, {"publicKey", "b"}}}}),
      input("x:UserAccount", "g", {{"encryptionAtRest", {{"@type", "ChaCha20Poly1305"}, {"publicKey", "c"}}}}),
      input("x:UserAccount", "h", {{"encryptionAtRest", {{"@type", "Aes256"}, {"publicKey", "#named"}}}}),
      input("x:UserAccount", "i", {{"encryptionAtRest", {{"@type", "ChaCha20Poly1305"}, {"publicKey", "#named"}}}}),
      input("x:UserAccount", "j", {{"encryptionAtRest", {{"@type", "Aes256Gcm"}, {"publicKey", std::string(14, 'b')}}}}),
      input("x:UserAccount", "k", {{"encryptionAtRest", {{"@type", "Disabled"}}}}),
      input("x:Authentication", "l", {{"defaultUserRoleIds", {{"b", true}, {"#admin", true}, {"NOT", true}}},
                                      {"defaultAdminRoleIds", {{"#admin", true}}}}),
      input("x:Authentication", "m", {{"defaultGroupRoleIds", {{"c", true}}}}),
  };
  const auto facts = gather_facts(inputs, false);
  EXPECT_EQ(facts.email_encrypt_on_append, true);
  EXPECT_EQ(facts.encryption_at_rest_count, 5u);
  EXPECT_EQ(facts.certificate_keys_for_encryption, (std::set<ObjectId>{*parse_reference("b"), ObjectId::named("named")}));
  // Only the first authentication object counts; a role in two lists gets both bits.
  EXPECT_EQ(facts.default_roles, (std::vector<std::pair<ObjectId, uint8_t>>{{ObjectId::named("admin"), 9},
                                                                            {*parse_reference("b"), 1}}));

  // Reverse: the least account whose encryption appends encrypted carries the switch back.
  const std::vector<SourceObject> v1 = {
      input("x:UserAccount", "d", {{"encryptionAtRest", {{"@type", "Enabled"}, {"encryptOnAppend", true}}}}),
      input("x:AccountSettings", "z", {{"encryptionAtRest", {{"@type", "Enabled"}, {"encryptOnAppend", true}}}}),
      input("x:UserAccount", "c", {{"encryptionAtRest", {{"@type", "Enabled"}, {"encryptOnAppend", true}}}}),
      input("x:Authentication", "l", {{"defaultUserRoleIds", {{"b", true}}}}),
  };
  const auto back = gather_facts(v1, true);
  EXPECT_EQ(back.first_encrypt_on_append, (ObjectRef{*parse_reference("z"), "x:AccountSettings"}));
  EXPECT_TRUE(back.default_roles.empty());
}

}  // namespace
}  // namespace mapping
