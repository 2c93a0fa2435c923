// The settings build driver over SQLite registries: the defaults of an
// empty registry, whole-object fallback of invalid singletons, blob keys,
// account defaults and the order of the recorded issues.
#include "v1/common/config/build.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/codec/base64.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config {
namespace {

using v1::store::test_support::SettingsRegistry;
using v1::store::registry::Bootstrap;

constexpr uint16_t kEmail = 39, kImap = 46, kSymmetricKey = 123, kSystemSettings = 108, kDomain = 37,
                   kCalendarScheduling = 22, kAddressBook = 5;

std::vector<std::string> issue_texts(const Bootstrap& context) {
  std::vector<std::string> out;
  for (const auto& issue : context.issues()) out.push_back(v1::store::registry::issue_debug_form(issue));
  return out;
}

constexpr uint16_t kOidcProvider = 82;

// Builds with OAuth keys configured: without them the OAuth reader records
// the keys it generates, which the tests of the other areas do not look at.
std::unique_ptr<Core> build_over(SettingsRegistry& reg, Bootstrap& context) {
  auto stored = reg.registry.get(v1::registry::ObjectType(kOidcProvider), v1::registry::ObjectType::kSingletonId);
  if (stored && !*stored)
    reg.put_json_singleton(kOidcProvider, R"({"encryptionKey": {"@type": "Value", "secret": "sealing material"},
        "signatureKey": {"@type": "Text", "secret": "signing material"}})");
  return build(v1::store::build::build_stores(context), context);
}

std::string key_text(std::size_t bytes) {
  return platform::codec::base64_encode(std::string(bytes, '\x42'));
}

std::string symmetric_key_json(const std::string& secret, const std::string& fingerprint) {
  return R"({"description": "mail", "key": {"@type": "Value", "secret": ")" + secret + R"("}, "fingerprint": ")" +
         fingerprint + R"("})";
}

TEST(SettingsBuild, EmptyRegistryGivesEveryDefault) {
  SettingsRegistry reg;
  auto context = reg.bootstrap();
  auto core = build(v1::store::build::build_stores(context), context);
  const std::string oidc = "Build { object_id: ObjectId { object: OidcProvider, id: Id(20080258862541) }, message: ";
  EXPECT_EQ(issue_texts(context),
            (std::vector<std::string>{oidc + "\"OIDC signature key is empty, using a random key\" }",
                                      oidc + "\"OAuth encryption key is empty, using a random key\" }"}));
  EXPECT_TRUE(context.warnings().empty());

  const ImapConfig& imap = core->imap;
  EXPECT_EQ(imap.max_concurrent_connections, 16u);
  EXPECT_EQ(imap.anonymous_timeout, Millis(60000));
  EXPECT_EQ(imap.authenticated_timeout, Millis(1800000));
  EXPECT_EQ(imap.idle_timeout, Millis(1800000));
  EXPECT_EQ(imap.rate_limit, (RateLimit{2000, Millis(60000)}));
  EXPECT_EQ(imap.max_request_size, 52428800u);
  EXPECT_EQ(imap.max_auth_failures, 3u);
  EXPECT_EQ(imap.max_messages_per_command, 1000000u);
  EXPECT_EQ(imap.max_messages_per_save, 1000000u);
  EXPECT_EQ(imap.min_uid_batch_size, 500u);
  EXPECT_EQ(imap.max_uid_batches, 10000u);
  EXPECT_FALSE(imap.allow_plain_text_auth);

  const std::uint64_t all_types = (1ull << 0) | (1ull << 3) | (1ull << 12) | (1ull << 13) | (1ull << 14) |
                                  (1ull << 16) | (1ull << 17) | (1ull << 18);
  EXPECT_EQ(core->metadata.data_types, all_types);
  EXPECT_EQ(core->metadata.max_depth, 8u);

  const auto& enc = core->email.encryption;
  EXPECT_TRUE(enc.atRestEnable);
  EXPECT_FALSE(enc.gatewayEnable);
  EXPECT_EQ(enc.keyRefreshInterval.millis(), 86400000u);
  EXPECT_EQ(enc.negativeCacheTtl.millis(), 86400000u);
  EXPECT_EQ(enc.sourceTimeout.millis(), 5000u);
  EXPECT_EQ(enc.maxCrlSize, 20000000u);
  EXPECT_EQ(enc.gatewayMethods.size(), 2u);

  std::vector<std::string> folders;
  for (const auto& f : core->email.default_folders) {
    folders.push_back(f.name);
    EXPECT_TRUE(f.create && f.subscribe) << f.name;
  }
  EXPECT_EQ(folders, (std::vector<std::string>{"Inbox", "Deleted Items", "Junk Mail", "Drafts", "Sent Items"}));
  EXPECT_EQ(core->email.shared_folders_root, "Shared Folders");
  EXPECT_EQ(core->email.default_domain, kPlaceholderDomain);
  EXPECT_EQ(core->email.limits.messages, kNoLimit);
  EXPECT_EQ(core->email.limits.mailboxes, 250u);
  EXPECT_EQ(core->email.search_index.size(), 5u);
  EXPECT_EQ(core->email.default_language, generic::nlp::Language::English);

  EXPECT_TRUE(std::holds_alternative<std::monostate>(core->blob.email.encryption));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(core->blob.files.encryption));
  EXPECT_TRUE(core->blob.keys.entries().empty());

  EXPECT_EQ(core->groupware.webdav.maxRequestSize, 26214400u);
  EXPECT_EQ(core->groupware.webdav.maxResults, 2000u);
  EXPECT_EQ(core->groupware.sharing.maxShares, 10u);
  EXPECT_EQ(core->groupware.vcard_version, 40);
  EXPECT_EQ(core->groupware.calendar_href_name, "default");
  // The built-in mail templates compile.
  EXPECT_TRUE(core->groupware.alarm_template);
  EXPECT_TRUE(core->groupware.invitation_template);
  EXPECT_FALSE(core->jmap.web_push_signer);
  EXPECT_EQ(core->storage.data.kind(), v1::store::StoreKind::Sqlite);
}

TEST(SettingsBuild, InvalidImapFallsBackWhole) {
  SettingsRegistry reg;
  reg.put_json_singleton(kImap, R"({"minUidBatchSize": 501, "maxAuthFailures": 7})");
  auto context = reg.bootstrap();
  auto core = build_over(reg, context);
  EXPECT_EQ(issue_texts(context),
            (std::vector<std::string>{"Validation { object_id: ObjectId { object: Imap, id: Id(20080258862541) }, "
                                      "errors: [MaxValue { property: MinUidBatchSize, required: 500 }] }"}));
  EXPECT_EQ(core->imap.min_uid_batch_size, 500u);
  EXPECT_EQ(core->imap.max_auth_failures, 3u);
}

TEST(SettingsBuild, LargeCountsSaturateAndHeaderCountIsCapped) {
  SettingsRegistry reg;
  reg.put_json_singleton(kImap, R"({"maxMessagesPerCommand": 5000000000})");
  reg.put_json_singleton(kEmail, R"({"maxHeaderCount": 70000})");
  auto context = reg.bootstrap();
  auto core = build_over(reg, context);
  EXPECT_EQ(core->imap.max_messages_per_command, 4294967295u);
  EXPECT_EQ(core->email.max_header_count, 65534u);
  ASSERT_EQ(context.warnings().size(), 1u);
  EXPECT_EQ(context.warnings()[0].message, "maxHeaderCount 70000 exceeds the supported maximum, using 65534");
  EXPECT_EQ(context.warnings()[0].object.id(), kEmail);
}

TEST(SettingsBuild, UnusableBlobKeyAndTheSingletonNamingIt) {
  SettingsRegistry reg;
  reg.put_json(kSymmetricKey, 7, symmetric_key_json(key_text(31), "00"));
  reg.put_json_singleton(kEmail, R"({"blobEncryptionKey": "h"})");  // id 7
  auto context = reg.bootstrap();
  auto core = build_over(reg, context);
  EXPECT_EQ(issue_texts(context),
            (std::vector<std::string>{
                "Build { object_id: ObjectId { object: SymmetricKey, id: Id(7) }, message: \"Symmetric key must "
                "decode to exactly 32 bytes\" }",
                "Build { object_id: ObjectId { object: Email, id: Id(20080258862541) }, message: \"The configured "
                "blob encryption key is not available; new blobs cannot be written until it is fixed\" }"}));
  const auto* missing = std::get_if<v1::store::codec::blob_codec::MissingKey>(&core->blob.email.encryption);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->key_id, 7u);
}

TEST(SettingsBuild, BlobKeysLoadOnlyWithTheirFingerprint) {
  const std::string secret = " " + key_text(32) + "\n";
  const auto entry = v1::store::BlobKeyEntry::create(1, 0, secret).value();
  const std::string fingerprint = blob_key_fingerprint(entry);
  ASSERT_EQ(fingerprint.size(), 32u);
  // The cipher is part of the derivation.
  EXPECT_NE(blob_key_fingerprint(v1::store::BlobKeyEntry::create(1, 1, secret).value()), fingerprint);

  std::string upper = fingerprint;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  SettingsRegistry reg;
  reg.put_json(kSymmetricKey, 1, symmetric_key_json(" " + key_text(32) + "\\n", fingerprint));
  reg.put_json(kSymmetricKey, 2, symmetric_key_json(key_text(32), upper));
  reg.put_json(kSymmetricKey, 3, symmetric_key_json("not*base64", "x"));
  reg.put_json_singleton(kEmail, R"({"blobEncryptionKey": "b"})");  // id 1
  auto context = reg.bootstrap();
  auto core = build_over(reg, context);
  EXPECT_EQ(issue_texts(context),
            (std::vector<std::string>{
                "Build { object_id: ObjectId { object: SymmetricKey, id: Id(2) }, message: \"Symmetric key does not "
                "match its stored fingerprint; the key file or environment variable may have changed\" }",
                "Build { object_id: ObjectId { object: SymmetricKey, id: Id(3) }, message: \"Symmetric key is not "
                "valid base64\" }"}));
  ASSERT_EQ(core->blob.keys.entries().size(), 1u);
  const auto* key = std::get_if<v1::store::BlobKeyEntry>(&core->blob.email.encryption);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->key_id(), 1u);
}

TEST(SettingsBuild, MissingDefaultDomainAndForcedFolders) {
  SettingsRegistry reg;
  reg.put_json_singleton(kSystemSettings, R"({"defaultDomainId": "f", "defaultHostname": "mx.example.org"})");  // id 5
  // Map order (by name): drafts before trash.
  reg.put_json_singleton(kEmail, R"({"defaultFolders": {
      "trash": {"name": "Bin", "create": false}, "drafts": {"name": "Later", "create": false},
      "shared": {"name": "Team"}}})");
  auto context = reg.bootstrap();
  auto core = build_over(reg, context);
  EXPECT_EQ(issue_texts(context),
            (std::vector<std::string>{"NotFound { object_id: ObjectId { object: Domain, id: Id(5) } }",
                                      "Build { object_id: ObjectId { object: SystemSettings, id: Id(20080258862541) "
                                      "}, message: \"Default domain with ID 5 not found\" }"}));
  EXPECT_EQ(core->email.default_domain, kPlaceholderDomain);
  EXPECT_EQ(core->email.shared_folders_root, "Team");
  std::vector<std::pair<std::string, bool>> folders;
  for (const auto& f : core->email.default_folders) folders.emplace_back(f.name, f.create);
  EXPECT_EQ(folders, (std::vector<std::pair<std::string, bool>>{{"Later", false},
                                                                {"Bin", true},
                                                                {"Inbox", true},
                                                                {"Junk Mail", true},
                                                                {"Sent Items", true}}));
}

TEST(SettingsBuild, DefaultDomainFound) {
  SettingsRegistry reg;
  reg.put_json(kDomain, 5, R"({"name": "example.org"})");
  reg.put_json_singleton(kSystemSettings, R"({"defaultDomainId": "f", "defaultHostname": "mx.example.org"})");
  auto context = reg.bootstrap();
  auto core = build_over(reg, context);
  EXPECT_EQ(core->email.default_domain, "example.org");
  EXPECT_TRUE(context.issues().empty());

  SettingsRegistry invalid;
  invalid.put_json(kDomain, 5, R"({"name": ""})");
  invalid.put_json_singleton(kSystemSettings, R"({"defaultDomainId": "f", "defaultHostname": "mx.example.org"})");
  auto context2 = invalid.bootstrap();
  auto core2 = build_over(invalid, context2);
  EXPECT_EQ(core2->email.default_domain, kPlaceholderDomain);
  ASSERT_EQ(issue_texts(context2).size(), 1u);
  EXPECT_EQ(issue_texts(context2)[0].rfind("Validation { object_id: ObjectId { object: Domain, id: Id(5) }", 0), 0u)
      << issue_texts(context2)[0];
}

TEST(SettingsBuild, StoreFailureIsRecordedOnceAndFirst) {
  SettingsRegistry reg;
  reg.put_bytes(kSymmetricKey, 9, {0xFF});  // does not decode: the listing fails
  reg.put_json_singleton(kImap, R"({"minUidBatchSize": 501})");
  auto context = reg.bootstrap();
  build_over(reg, context);
  const auto texts = issue_texts(context);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("Internal { object_id: None, error: ", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1].rfind("Validation { object_id: ObjectId { object: Imap, id: Id(20080258862541) }", 0), 0u);
  EXPECT_TRUE(context.store_error_recorded());
}

TEST(SettingsBuild, GroupwareDerivedValues) {
  SettingsRegistry reg;
  reg.put_json_singleton(kCalendarScheduling, R"({"httpRsvpUrl": " https://rsvp.example.org/x/// "})");
  reg.put_json_singleton(kAddressBook, R"({"defaultHrefName": "my cards", "vCardVersion": "v3"})");
  auto context = reg.bootstrap();
  auto core = build_over(reg, context);
  EXPECT_EQ(core->groupware.http_rsvp_url, "https://rsvp.example.org/x");
  EXPECT_EQ(core->groupware.address_book_href_name, "my%20cards");
  EXPECT_EQ(core->groupware.vcard_version, 30);

  SettingsRegistry slashes;
  slashes.put_json_singleton(kCalendarScheduling, R"({"httpRsvpUrl": " // "})");
  slashes.put_json(kDomain, 5, R"({"name": "example.org"})");
  slashes.put_json_singleton(kSystemSettings, R"({"defaultDomainId": "f", "defaultHostname": "mx.example.org"})");
  auto context2 = slashes.bootstrap();
  auto core2 = build_over(slashes, context2);
  EXPECT_EQ(core2->groupware.http_rsvp_url, "https://mx.example.org/calendar/rsvp");
  EXPECT_EQ(issue_texts(context2), std::vector<std::string>{});
}

}  // namespace
}  // namespace v1::common::config

namespace v1::common::config {
namespace {

TEST(SettingsBuild, TwoStoreFailuresGiveOneInternalEntry) {
  SettingsRegistry reg;
  reg.put_bytes(kSymmetricKey, 9, {0xFF});
  reg.put_bytes(116, 1, {0xFF});  // the Tracer listing fails too
  auto context = reg.bootstrap();
  build_over(reg, context);
  const auto texts = issue_texts(context);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("Internal { object_id: None, error: ", 0), 0u) << texts[0];
}

TEST(JmapCapabilities, ValuesDrawnFromTheSettings) {
  SettingsRegistry reg;
  reg.put_json_singleton(49, R"({"maxConcurrentRequests": null})");
  reg.put_json_singleton(94, R"({"disableCapabilities": {"vacation": true, "regex": true}})");
  auto context = reg.bootstrap();
  auto core = build_over(reg, context);
  EXPECT_TRUE(context.issues().empty());
  const JmapCapabilities& caps = core->jmap.capabilities;
  std::vector<int> bits;
  for (const auto& [bit, value] : caps.server) bits.push_back(bit);
  EXPECT_EQ(bits, (std::vector<int>{0, 1, 6, 7, 4, 5, 15, 12, 14, 2, 3, 9, 10, 11, 19, 20, 18}));
  const CapabilityValue& core_value = caps.server[0].second;
  EXPECT_EQ(core_value.number("maxConcurrentRequests"), 4294967295u);
  EXPECT_EQ(*core_value.list("collationAlgorithms"),
            (std::vector<std::string>{"i;ascii-numeric", "i;ascii-casemap", "i;unicode-casemap"}));
  EXPECT_FALSE(caps.account.contains(0));
  EXPECT_FALSE(caps.account.contains(18));
  const auto* extensions = caps.account.at(9).list("sieveExtensions");
  ASSERT_TRUE(extensions);
  EXPECT_TRUE(std::is_sorted(extensions->begin(), extensions->end()));
  EXPECT_EQ(std::count(extensions->begin(), extensions->end(), "vacation"), 0);
  EXPECT_EQ(std::count(extensions->begin(), extensions->end(), "regex"), 0);
  EXPECT_EQ(std::count(extensions->begin(), extensions->end(), "fileinto"), 1);
  EXPECT_EQ(caps.account.at(12).number("count"), 0u);
  EXPECT_EQ(caps.account.at(15).list("reservedNames")->size(), 26u);
}

TEST(JmapCapabilities, IcalendarDurations) {
  EXPECT_EQ(icalendar_duration_text(31536000), "P52W1D");
  EXPECT_EQ(icalendar_duration_text(5400), "PT1H30M");
  EXPECT_EQ(icalendar_duration_text(694861), "P1W1DT1H1M1S");
  EXPECT_EQ(icalendar_duration_text(0), "PT0S");
}

}  // namespace
}  // namespace v1::common::config

namespace v1::common::config {
namespace {

struct WholeFallbackCase {
  uint16_t kind;
  const char* json;
  const char* entry_start;
  std::function<bool(const Core&)> defaults_kept;
};

TEST(SettingsBuild, InvalidSingletonsFallBackWhole) {
  const WholeFallbackCase cases[] = {
      {91, R"({"maxShares": 0, "allowDirectoryQueries": true})",
       "Validation { object_id: ObjectId { object: Sharing, id: Id(20080258862541) }",
       [](const Core& c) { return c.groupware.sharing.maxShares == 10 && !c.groupware.sharing.allowDirectoryQueries; }},
      {120, R"({"maxCrlSize": 0, "atRestEnable": false})",
       "Validation { object_id: ObjectId { object: Encryption, id: Id(20080258862541) }",
       [](const Core& c) { return c.email.encryption.maxCrlSize == 20000000 && c.email.encryption.atRestEnable; }},
      {55, R"({"maxEntries": 9, "privateMetadata": false})",
       "Validation { object_id: ObjectId { object: Metadata, id: Id(20080258862541) }",
       [](const Core& c) { return c.metadata.max_entries == 128 && c.metadata.private_metadata; }},
  };
  for (const auto& c : cases) {
    SettingsRegistry reg;
    reg.put_json_singleton(c.kind, c.json);
    auto context = reg.bootstrap();
    auto core = build_over(reg, context);
    const auto texts = issue_texts(context);
    ASSERT_FALSE(texts.empty()) << c.json;
    EXPECT_EQ(texts[0].rfind(c.entry_start, 0), 0u) << texts[0];
    EXPECT_TRUE(c.defaults_kept(*core)) << c.json;
  }
}

}  // namespace
}  // namespace v1::common::config
