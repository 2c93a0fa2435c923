// OAuth and OpenID Connect settings over an SQLite registry: generated keys
// when none are configured, the signing key by algorithm family with the
// temporary ES256 fallback, whole-object fallback of an invalid object and
// the lifetimes in whole seconds.
#include "v1/common/config/oauth_config.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/json/json.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config {
namespace {

using v1::store::test_support::SettingsRegistry;
using Json = platform::json::Json;

constexpr std::uint16_t kOAuthTestKind = 82;

// The texts of the recorded entries (Build entries by their message).
std::vector<std::string> oauth_messages(const v1::store::registry::Bootstrap& context) {
  std::vector<std::string> out;
  for (const auto& issue : context.issues()) {
    if (const auto* m = std::get_if<v1::store::registry::MessageIssue>(&issue)) {
      EXPECT_EQ(m->kind.id(), kOAuthTestKind);
      out.push_back(m->message);
    } else {
      out.push_back(v1::store::registry::issue_debug_form(issue));
    }
  }
  return out;
}

std::string private_key_pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  EXPECT_EQ(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr), 1);
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, std::size_t(len));
}

std::string rsa_pem(unsigned bits) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(bits), EVP_PKEY_free);
  return private_key_pem(key.get());
}

std::string ec_pem(const char* curve) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen(curve), EVP_PKEY_free);
  return private_key_pem(key.get());
}

std::string provider_json(const std::string& algorithm, const Json& signature_key) {
  Json object = Json::object();
  object["signatureAlgorithm"] = algorithm;
  object["signatureKey"] = signature_key;
  object["encryptionKey"] = Json{{"@type", "Value"}, {"secret", "sealing material"}};
  return *platform::json::serialize(object);
}

Json held_text(const std::string& text) { return Json{{"@type", "Text"}, {"secret", text}}; }

Json published_keys(const OAuthConfig& oauth) {
  EXPECT_EQ(oauth.jwks_content_type, "application/json");
  auto set = platform::json::parse(oauth.jwks_body);
  EXPECT_TRUE(set) << oauth.jwks_body;
  return set ? (*set)["keys"] : Json::array();
}

TEST(OAuthSettings, NoObjectGivesHs256WithRandomKeysAndDefaultLifetimes) {
  SettingsRegistry reg;
  auto context = reg.bootstrap();
  const auto oauth = parse_oauth(context);
  EXPECT_EQ(oauth_messages(context), (std::vector<std::string>{"OIDC signature key is empty, using a random key",
                                                               "OAuth encryption key is empty, using a random key"}));
  EXPECT_EQ(oauth.algorithm, "HS256");
  EXPECT_EQ(oauth.jwks_body, R"({"keys":[]})");
  EXPECT_FALSE(oauth.private_key);
  EXPECT_EQ(oauth.hmac_secret.size(), 64u);
  EXPECT_EQ(oauth.encryption_key.size(), 64u);
  EXPECT_TRUE(oauth.token_cipher.has_value());
  EXPECT_EQ(oauth.auth_code_expiry, 600u);
  EXPECT_EQ(oauth.refresh_token_expiry, 2592000u);
  EXPECT_EQ(oauth.access_token_expiry, 3600u);
  EXPECT_EQ(oauth.user_code_expiry, 1800u);
  EXPECT_EQ(oauth.id_token_expiry, 900u);

  auto again_context = reg.bootstrap();
  const auto again = parse_oauth(again_context);
  EXPECT_NE(again.hmac_secret, oauth.hmac_secret);
  EXPECT_NE(again.encryption_key, oauth.encryption_key);
  EXPECT_NE(again.nonce_key, oauth.nonce_key);
}

TEST(OAuthSettings, RecoveryModeRecordsNoEmptyKeyEntries) {
  v1::store::Registry::Settings node;
  node.recovery_mode = true;
  SettingsRegistry reg(node);
  auto context = reg.bootstrap();
  const auto oauth = parse_oauth(context);
  EXPECT_TRUE(context.issues().empty());
  EXPECT_EQ(oauth.hmac_secret.size(), 64u);
}

TEST(OAuthSettings, SigningKeyByAlgorithmWithTemporaryFallback) {
  struct Case {
    std::string algorithm;
    std::string pem;
    std::string in_use;
    std::string kty;
    std::string entry;  // the one recorded entry, or ""
  };
  const std::string fallback = "; using a temporary ES256 signing key";
  const std::vector<Case> cases = {
      {"rs256", rsa_pem(2048), "RS256", "RSA", ""},
      {"ps512", rsa_pem(3072), "PS512", "RSA", ""},
      {"rs256", rsa_pem(1024), "ES256", "EC",
       "RSA key modulus is 1024 bits, expected between 2048 and 8192" + fallback},
      {"es256", ec_pem("P-256"), "ES256", "EC", ""},
      {"es384", ec_pem("P-384"), "ES384", "EC", ""},
      {"es384", ec_pem("P-256"), "ES256", "EC", "No usable ECDSA private key found in PEM" + fallback},
      {"rs384", ec_pem("P-256"), "ES256", "EC", "Failed to parse PKCS8 RSA key: not an RSA key" + fallback},
      {"ps256", "no key here", "ES256", "EC", "Failed to read private key PEM: no PEM block found" + fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm + " -> " + c.in_use);
    SettingsRegistry reg;
    reg.put_json_singleton(kOAuthTestKind, provider_json(c.algorithm, held_text(c.pem)));
    auto context = reg.bootstrap();
    const auto oauth = parse_oauth(context);
    EXPECT_EQ(oauth_messages(context), c.entry.empty() ? std::vector<std::string>{} : std::vector{c.entry});
    EXPECT_EQ(oauth.algorithm, c.in_use);
    EXPECT_TRUE(oauth.private_key);
    EXPECT_TRUE(oauth.verification_key);
    EXPECT_TRUE(oauth.hmac_secret.empty());
    const Json keys = published_keys(oauth);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]["alg"], c.in_use);
    EXPECT_EQ(keys[0]["kty"], c.kty);
    EXPECT_EQ(keys[0]["kid"], "default");
    EXPECT_EQ(keys[0]["use"], "sig");
    if (c.kty == "RSA") {
      EXPECT_EQ(keys[0]["e"], "AQAB");
      const std::string n = keys[0]["n"];
      EXPECT_EQ(n.find_first_of("+/="), std::string::npos);
    } else {
      EXPECT_EQ(keys[0]["crv"], c.in_use == "ES384" ? "P-384" : "P-256");
      // Unpadded base64url of a 32- or 48-byte coordinate.
      EXPECT_EQ(std::string(keys[0]["x"]).size(), c.in_use == "ES384" ? 64u : 43u);
    }
    EXPECT_EQ(oauth.encryption_key, "sealing material");
  }
}

// The empty-key entry is for HMAC keys alone: an empty key file given for
// ES256 is refused when it is read (an entry for the read, one for the
// fallback).
TEST(OAuthSettings, EmptyKeyFileForEcdsaIsAPemFailure) {
  SettingsRegistry reg;
  const auto path = reg.dir / "oidc.pem";
  std::ofstream(path).close();
  reg.put_json_singleton(kOAuthTestKind, provider_json("es256", Json{{"@type", "File"}, {"filePath", path.string()}}));
  auto context = reg.bootstrap();
  const auto oauth = parse_oauth(context);
  const std::string unread = "Secret in file '" + path.string() + "' is empty";
  EXPECT_EQ(oauth_messages(context),
            (std::vector<std::string>{unread, unread + "; using a temporary ES256 signing key"}));
  EXPECT_EQ(oauth.algorithm, "ES256");
}

TEST(OAuthSettings, StoredHmacKeyAndLifetimesInWholeSeconds) {
  SettingsRegistry reg;
  Json object = platform::json::parse(provider_json("hs512", held_text("shared s3cret"))).value();
  object["accessTokenExpiry"] = 3600900;
  object["clientMetadataDocuments"] = "any";
  reg.put_json_singleton(kOAuthTestKind, *platform::json::serialize(object));
  auto context = reg.bootstrap();
  const auto oauth = parse_oauth(context);
  EXPECT_TRUE(context.issues().empty());
  EXPECT_EQ(oauth.algorithm, "HS512");
  EXPECT_EQ(oauth.hmac_secret, "shared s3cret");
  EXPECT_EQ(oauth.access_token_expiry, 3600u);
  EXPECT_EQ(oauth.client_metadata_documents, 2u);
  EXPECT_EQ(oauth.jwks_body, R"({"keys":[]})");
}

// One validation error discards every stored value, the good key included,
// and no entry repeats a secret.
TEST(OAuthSettings, InvalidObjectFallsBackWhole) {
  SettingsRegistry reg;
  Json object = platform::json::parse(provider_json("hs256", held_text("shared s3cret"))).value();
  object["accessTokenExpiry"] = 300000;
  reg.put_json_singleton(kOAuthTestKind, *platform::json::serialize(object));
  auto context = reg.bootstrap();
  const auto oauth = parse_oauth(context);
  const auto messages = oauth_messages(context);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find("Validation"), std::string::npos) << messages[0];
  for (const auto& m : messages) {
    EXPECT_EQ(m.find("s3cret"), std::string::npos) << m;
    EXPECT_EQ(m.find("sealing material"), std::string::npos) << m;
  }
  EXPECT_NE(oauth.hmac_secret, "shared s3cret");
  EXPECT_EQ(oauth.access_token_expiry, 3600u);
  EXPECT_NE(oauth.encryption_key, "sealing material");
}

}  // namespace
}  // namespace v1::common::config
