// The Web Push settings of the JMAP reader: the contact the tokens name and
// the signer, which only a usable P-256 key gives.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>

#include "v1/common/config/mail_store.h"
#include "v1/registry/schema/jmap.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config {
namespace {

namespace schema = v1::registry::schema;
using v1::store::test_support::SettingsRegistry;

std::string p256_key_pem() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  EVP_PKEY_free(key);
  return pem;
}

v1::store::Registry::Settings host_node(std::string host) {
  v1::store::Registry::Settings s;
  s.hostname = std::move(host);
  return s;
}

struct ContactCase {
  std::optional<std::string> configured;
  std::string host;
  std::optional<std::string> expected;
};

TEST(WebPush, Contact) {
  const ContactCase cases[] = {
      {" ops@example.org ", "mx.example.org", "mailto:ops@example.org"},
      {"HTTPS://push.example.org/c", "mx.example.org", "HTTPS://push.example.org/c"},
      {"tel:+15550100", "mx.example.org", "mailto:postmaster@mx.example.org"},
      {std::nullopt, "mx.example.org", "mailto:postmaster@mx.example.org"},
      {std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SettingsRegistry reg(host_node(c.host));
    schema::Jmap j;
    j.webPushContact = c.configured;
    reg.put_singleton(j);
    auto context = reg.bootstrap();
    EXPECT_EQ(parse_jmap(context).web_push_contact, c.expected) << c.configured.value_or("(unset)");
  }
}

TEST(WebPush, SignerOnlyFromAUsableKey) {
  SettingsRegistry reg(host_node("mx.example.org"));
  const auto empty_file = reg.dir / "empty.pem";
  std::ofstream(empty_file).close();
  struct KeyCase {
    std::uint16_t variant;
    std::string text;
    bool signer;
    std::string issue;
  };
  const KeyCase cases[] = {
      {schema::SecretTextOptional::kNone, "", false, ""},
      {schema::SecretTextOptional::kFile, empty_file.string(), false, ""},
      {schema::SecretTextOptional::kText, "\n" + p256_key_pem(), true, ""},
      {schema::SecretTextOptional::kText, "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", false,
       "Invalid Web Push VAPID key: "},
      {schema::SecretTextOptional::kFile, (reg.dir / "missing.pem").string(), false,
       "Unable to retrieve Web Push key: "},
  };
  for (const auto& c : cases) {
    schema::Jmap j;
    j.webPushKey.variant = c.variant;
    j.webPushKey.text.secret = c.text;
    j.webPushKey.file.filePath = c.text;
    reg.put_singleton(j);
    auto context = reg.bootstrap();
    const JmapConfig jmap = parse_jmap(context);
    EXPECT_EQ(jmap.web_push_signer.has_value(), c.signer) << c.text;
    if (c.signer) {
      EXPECT_EQ(jmap.web_push_signer->contact, "mailto:postmaster@mx.example.org");
    }
    if (c.issue.empty()) {
      EXPECT_TRUE(context.issues().empty()) << c.text << " " << v1::store::registry::issue_debug_form(context.issues().at(0));
    } else {
      ASSERT_EQ(context.issues().size(), 1u) << c.text;
      const auto& issue = std::get<v1::store::registry::MessageIssue>(context.issues()[0]);
      EXPECT_EQ(issue.message.rfind(c.issue, 0), 0u) << issue.message;
      EXPECT_EQ(issue.kind.id(), schema::Jmap::kKind);
    }
  }
}

}  // namespace
}  // namespace v1::common::config
