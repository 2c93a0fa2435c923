#include "v1/common/config/tls_certificates.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "v1/registry/schema/certificate.h"
#include "v1/registry/schema/system_settings.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config {
namespace {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::test_support::SettingsRegistry;

constexpr std::int64_t kNow = 1'800'000'000;
const ObjectType kCertificateKind(schema::Certificate::kKind);

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

PKey p256_key() { return PKey(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return text;
}

std::string key_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  return bio_text(bio);
}

// A self-signed certificate issued by "CN=Test CA, OU=Ops + O=Tarnwick"
// for the subject "CN=<common_name>" with `alt_names` in the configuration
// syntax of the TLS library ("DNS:a.example, IP:192.0.2.1").
std::string certificate_pem(EVP_PKEY* key, const std::string& common_name, const std::string& alt_names,
                            std::int64_t not_before, std::int64_t not_after) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
  ASN1_TIME_set(X509_getm_notBefore(cert), static_cast<time_t>(not_before));
  ASN1_TIME_set(X509_getm_notAfter(cert), static_cast<time_t>(not_after));
  X509_set_pubkey(cert, key);
  X509_NAME* subject = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
  X509_NAME* issuer = X509_NAME_new();
  auto add = [&](const char* field, const char* value, int set) {
    X509_NAME_add_entry_by_txt(issuer, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1, -1,
                               set);
  };
  add("CN", "Test CA", 0);
  add("O", "Tarnwick", 0);
  add("OU", "Ops", -1);  // joins the relative name of "O"
  X509_set_issuer_name(cert, issuer);
  X509_NAME_free(issuer);
  if (!alt_names.empty()) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, NID_subject_alt_name, alt_names.c_str());
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert, key, EVP_sha256());
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  X509_free(cert);
  return bio_text(bio);
}

struct StoredCertificate {
  std::string certificate;  // the PEM text, or a file path when file_backed
  std::string key;
  std::vector<std::string> names;
  std::int64_t not_before = kNow - 100;
  std::int64_t not_after = kNow + 100;
  bool file_backed = false;
};

v1::registry::Object certificate_object(const StoredCertificate& c) {
  schema::Certificate record;
  if (c.file_backed) {
    record.certificate.variant = schema::PublicText::kFile;
    record.certificate.file.filePath = c.certificate;
  } else {
    record.certificate.text.value = c.certificate;
  }
  record.privateKey.text.secret = c.key;
  record.subjectAlternativeNames = c.names;
  record.notValidBefore = c.not_before;
  record.notValidAfter = c.not_after;
  record.issuer = "CN=Test CA, OU=Ops + O=Tarnwick";
  return v1::registry::Object::from(std::move(record));
}

struct TlsRun {
  CertificateMap map;
  std::set<std::string> names;
  std::vector<std::string> issues;  // debug forms
};

TlsRun run_tls(SettingsRegistry& reg, std::int64_t now = kNow) {
  TlsRun run;
  auto context = reg.bootstrap();
  read_tls_certificates(context, now, run.map, run.names);
  for (const auto& issue : context.issues()) run.issues.push_back(v1::store::registry::issue_debug_form(issue));
  return run;
}

std::optional<v1::store::registry::HashedObject> stored_certificate(SettingsRegistry& reg, std::uint64_t id) {
  return reg.bootstrap().get(kCertificateKind, id);
}

TEST(TlsCertificateFacts, NamesIssuerAndValidityFromTheCertificate) {
  auto key = p256_key();
  const auto pem = certificate_pem(key.get(), "mail.example",
                                   "DNS:b.example, DNS:a.example, DNS:mail.example, IP:192.0.2.1, IP:2001:db8::1",
                                   kNow - 10, kNow + 20);
  auto facts = read_certificate_facts(pem);
  ASSERT_TRUE(facts) << facts.error();
  EXPECT_EQ(facts->names,
            (std::vector<std::string>{"192.0.2.1", "2001:db8::1", "a.example", "b.example", "mail.example"}));
  EXPECT_EQ(facts->issuer, "CN=Test CA, OU=Ops + O=Tarnwick");
  EXPECT_EQ(facts->not_valid_before, kNow - 10);
  EXPECT_EQ(facts->not_valid_after, kNow + 20);
}

TEST(TlsCertificateFacts, UnreadableTextsNameTheirFault) {
  auto key = p256_key();
  const auto cert = certificate_pem(key.get(), "a.example", "", kNow - 10, kNow + 20);
  EXPECT_EQ(read_certificate_facts("no armour here").error(), "No certificates found in PEM");
  // Only the first block is decoded, whatever its label.
  const auto key_first = read_certificate_facts(key_pem(key.get()) + cert);
  ASSERT_FALSE(key_first);
  EXPECT_TRUE(key_first.error().starts_with("Failed to parse X.509 certificate: ")) << key_first.error();
  const auto broken = read_certificate_facts("-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("Failed to parse PEM: ")) << broken.error();
}

TEST(TlsCertificates, EmptyRegistryGivesNothing) {
  SettingsRegistry reg;
  const auto run = run_tls(reg);
  EXPECT_TRUE(run.map.empty());
  EXPECT_TRUE(run.names.empty());
  EXPECT_TRUE(run.issues.empty());
}

TEST(TlsCertificates, LaterExpiryHoldsANameInEitherOrder) {
  auto key = p256_key();
  const auto pem = certificate_pem(key.get(), "a.example", "", kNow - 10, kNow + 20);
  const auto key_text = key_pem(key.get());
  for (const bool later_first : {true, false}) {
    SettingsRegistry reg;
    reg.put(certificate_object({pem, key_text, {"a.example", "b.example"}, kNow - 10, later_first ? kNow + 50 : kNow + 40}), 1);
    reg.put(certificate_object({pem, key_text, {"a.example"}, kNow - 10, later_first ? kNow + 40 : kNow + 50}), 2);
    // Equal expiry: the certificate listed first holds the name.
    reg.put(certificate_object({pem, key_text, {"b.example"}, kNow - 10, later_first ? kNow + 50 : kNow + 40}), 3);
    const auto run = run_tls(reg);
    EXPECT_TRUE(run.issues.empty());
    EXPECT_EQ(run.names, (std::set<std::string>{"a.example", "b.example"}));
    ASSERT_EQ(run.map.size(), 2u);
    // Listed first: certificate 1 holds both names; listed second, "a"
    // goes to certificate 2 and "b" stays with certificate 1.
    EXPECT_EQ(run.map.at("a.example") == run.map.at("b.example"), later_first);
  }
}

TEST(TlsCertificates, ExpiryAtNowRemovesAndStartAtNowIsValid) {
  auto key = p256_key();
  const auto pem = certificate_pem(key.get(), "a.example", "", kNow - 10, kNow + 20);
  const auto key_text = key_pem(key.get());
  SettingsRegistry reg;
  // Held texts are never parsed: the stored dates alone expire it.
  reg.put(certificate_object({"not a certificate", key_text, {"old.example"}, kNow - 100, kNow}), 1);
  reg.put(certificate_object({pem, key_text, {"new.example"}, kNow, kNow + 100}), 2);
  reg.put(certificate_object({pem, key_text, {"later.example"}, kNow + 1, kNow + 100}), 3);
  const auto run = run_tls(reg);
  EXPECT_TRUE(run.issues.empty());
  EXPECT_EQ(run.names, (std::set<std::string>{"new.example"}));
  EXPECT_FALSE(stored_certificate(reg, 1));
  EXPECT_TRUE(stored_certificate(reg, 2));
  EXPECT_TRUE(stored_certificate(reg, 3));  // not yet valid: kept untouched
}

TEST(TlsCertificates, RenewedFileIsWrittenBackOnceAndServesItsNewNames) {
  auto key = p256_key();
  SettingsRegistry reg;
  const auto path = (reg.dir / "cert.pem").string();
  std::ofstream(path) << certificate_pem(key.get(), "mail.example", "DNS:new.example", kNow - 10, kNow + 500);
  // Stored names in another order than the sorted ones count as changed.
  reg.put(certificate_object({path, key_pem(key.get()), {"old.example", "mail.example"}, kNow - 100, kNow + 1, true}),
          5);
  const auto run = run_tls(reg);
  EXPECT_TRUE(run.issues.empty()) << ::testing::PrintToString(run.issues);
  EXPECT_EQ(run.names, (std::set<std::string>{"mail.example", "new.example"}));
  auto stored = stored_certificate(reg, 5);
  ASSERT_TRUE(stored);
  const auto& record = *stored->object.get<schema::Certificate>();
  EXPECT_EQ(record.subjectAlternativeNames, (std::vector<std::string>{"mail.example", "new.example"}));
  EXPECT_EQ(record.notValidBefore, kNow - 10);
  EXPECT_EQ(record.notValidAfter, kNow + 500);
  EXPECT_EQ(record.certificate.file.filePath, path);
  // The next build finds nothing to refresh.
  run_tls(reg);
  EXPECT_EQ(stored_certificate(reg, 5)->hash, stored->hash);
}

TEST(TlsCertificates, BadTextsBecomeEntriesAndKeepClaims) {
  auto key = p256_key();
  const auto pem = certificate_pem(key.get(), "a.example", "", kNow - 10, kNow + 20);
  SettingsRegistry reg;
  reg.put(certificate_object({(reg.dir / "missing.pem").string(), key_pem(key.get()), {"x.example"}, kNow - 10,
                              kNow + 100, true}),
          1);
  // Claims a.example with the later expiry, then fails to load its key.
  reg.put(certificate_object({pem, "not a key", {"a.example"}, kNow - 10, kNow + 100}), 2);
  reg.put(certificate_object({pem, key_pem(key.get()), {"a.example", "c.example"}, kNow - 10, kNow + 50}), 3);
  const auto run = run_tls(reg);
  const auto& texts = run.issues;
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("Failed to obtain certificate value: "), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("Invalid certificate: No private keys found."), std::string::npos) << texts[1];
  EXPECT_EQ(run.names, (std::set<std::string>{"c.example"}));
  EXPECT_TRUE(stored_certificate(reg, 1));
}

TEST(TlsCertificates, DefaultCertificateFromSettingsOrHostname) {
  auto key = p256_key();
  const auto pem = certificate_pem(key.get(), "a.example", "", kNow - 10, kNow + 20);
  const auto key_text = key_pem(key.get());
  struct Case {
    std::optional<std::uint64_t> default_id;
    std::string hostname;
    bool star_in_map;
    bool star_in_names;
  };
  const std::string long_parent(252, 'p');
  for (const auto& c : std::vector<Case>{{7, "solo", true, true},
                                         {std::nullopt, "mx.corp.example", true, false},
                                         {std::nullopt, "corp", false, false},
                                         {std::nullopt, "mx." + long_parent, false, false},
                                         {9, "solo", false, false}}) {
    SettingsRegistry reg;
    schema::SystemSettings settings;
    settings.defaultHostname = c.hostname;
    settings.defaultDomainId = 1;
    settings.defaultCertificateId = c.default_id;
    reg.put_singleton(settings);
    reg.put(certificate_object({pem, key_text, {"*.corp.example", "*." + long_parent}, kNow - 10, kNow + 100}), 7);
    const auto run = run_tls(reg);
    EXPECT_TRUE(run.issues.empty()) << c.hostname << ::testing::PrintToString(run.issues);
    EXPECT_EQ(run.map.contains("*"), c.star_in_map) << c.hostname;
    EXPECT_EQ(run.names.contains("*"), c.star_in_names) << c.hostname;
  }
}

}  // namespace
}  // namespace v1::common::config
