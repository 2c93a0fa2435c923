// The server stage over SQLite registries: an empty registry builds, a
// built cell is kept, store failures fail the build with every issue in its
// debug form, and the refusals that replace an immediate exit.
#include "v1/common/config/inner/build.h"

#include <gtest/gtest.h>

#include "v1/common/cache/cached_principal.h"
#include "v1/common/core.h"
#include "v1/common/inner.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config::inner {
namespace {

using v1::store::test_support::SettingsRegistry;

constexpr uint16_t kImap = 46, kSymmetricKey = 123, kClusterRole = 25;

v1::store::Registry::Settings node(std::optional<std::string> role = std::nullopt, uint16_t node_id = 3) {
  v1::store::Registry::Settings s;
  s.hostname = "mx.example.org";
  s.role = std::move(role);
  s.node_id = node_id;
  return s;
}

TEST(ServerStage, EmptyRegistryBuildsAndASecondCallReadsNothing) {
  SettingsRegistry reg(node());
  ServerCell cell;
  ASSERT_TRUE(build(reg.registry, {}, cell));
  auto server = cell.get();
  ASSERT_TRUE(server);
  ASSERT_TRUE(server->inner && server->core);
  EXPECT_EQ(server->inner->current_core().get(), server->core.get());
  EXPECT_TRUE(server->inner->fallback_certificate);
  EXPECT_TRUE(server->inner->web_applications()->empty());
  EXPECT_TRUE(server->inner->tls_verified->verify_server);
  EXPECT_FALSE(server->inner->tls_accept_any->verify_server);
  EXPECT_EQ(server->inner->id_generator.node_id, 3);
  EXPECT_EQ(server->core->imap.min_uid_batch_size, 500u);
  // The Sieve settings: the node's host name, the user function tables.
  EXPECT_EQ(server->core->scripts.user_runtime.local_hostname, "mx.example.org");
  EXPECT_EQ(server->core->scripts.user_compiler.functions.size(), 44u);
  EXPECT_FALSE(server->inner->channel_a->try_send({}));

  // Anything read now would fail the build.
  reg.put_bytes(kSymmetricKey, 9, {0xFF});
  ASSERT_TRUE(build(reg.registry, {}, cell));
  EXPECT_EQ(cell.get()->core.get(), server->core.get());
}

TEST(ServerStage, TheBuiltServerLooksUpAccountsThroughItsCaches) {
  SettingsRegistry reg(node());
  ServerCell cell;
  ASSERT_TRUE(build(reg.registry, {}, cell));
  const auto server = cell.get();
  ASSERT_TRUE(server);
  // The recovery administrator answers without a stored account; any other
  // missing account is none, so the cache set is built and reads the store.
  auto admin = server->principal(4294967295u);
  ASSERT_TRUE(admin) << admin.error().to_string();
  EXPECT_EQ((*admin)->name, "recovery-admin");
  auto missing = server->try_principal(7);
  ASSERT_TRUE(missing) << missing.error().to_string();
  EXPECT_FALSE(*missing);
  // The default object limits follow the quota order: maxEmails first,
  // maxPublicKeys (default 5) last.
  const auto& quotas = server->inner->caches.default_object_quotas;
  EXPECT_EQ(quotas[17], server->core->email.limits.public_keys);
  EXPECT_EQ(quotas[17], 5u);
  EXPECT_EQ(quotas[0], server->core->email.limits.messages);
  EXPECT_EQ(quotas[1], server->core->email.limits.mailboxes);
}

TEST(ServerStage, StoreFailureFailsWithEveryIssue) {
  SettingsRegistry reg(node());
  reg.put_bytes(kSymmetricKey, 9, {0xFF});  // the SymmetricKey listing fails
  reg.put_json_singleton(kImap, R"({"minUidBatchSize": 501})");
  // OAuth keys configured, so that the OAuth reader records no generated key.
  reg.put_json_singleton(82, R"({"encryptionKey": {"@type": "Value", "secret": "sealing material"},
      "signatureKey": {"@type": "Text", "secret": "signing material"}})");
  ServerCell cell;
  auto built = build(reg.registry, {}, cell);
  ASSERT_FALSE(built);
  const std::string& m = built.error().message;
  EXPECT_EQ(m.rfind("the migrated v1 settings do not load: Internal { object_id: None, error: ", 0), 0u) << m;
  const std::string validation =
      "; Validation { object_id: ObjectId { object: Imap, id: Id(20080258862541) }, errors: [MaxValue { property: "
      "MinUidBatchSize, required: 500 }] }";
  ASSERT_GE(m.size(), validation.size());
  EXPECT_EQ(m.substr(m.size() - validation.size()), validation) << m;
  EXPECT_EQ(m.find("Internal", 10), m.rfind("Internal")) << "one store failure only";
  EXPECT_FALSE(cell.get());
}

TEST(ServerStage, UnknownClusterRoleIsAnEntryOnly) {
  SettingsRegistry reg(node("edge"));
  reg.put_json(kClusterRole, 4, R"({"name": "Edge"})");
  ServerCell cell;
  EXPECT_TRUE(build(reg.registry, {}, cell));
  EXPECT_TRUE(cell.get());

  // Shown once a store failure makes the build report its entries.
  reg.put_bytes(kSymmetricKey, 9, {0xFF});
  ServerCell failing;
  auto built = build(reg.registry, {}, failing);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message.rfind(
                "the migrated v1 settings do not load: Build { object_id: ObjectId { object: ClusterRole, id: "
                "Id(20080258862541) }, message: \"Cluster role \\\"edge\\\" not found in registry\" }; Internal {",
                0),
            0u)
      << built.error().message;
}

TEST(ServerStage, FilteredObjectsAreAbsent) {
  SettingsRegistry reg(node());
  reg.put_json_singleton(kImap, R"({"minUidBatchSize": 501})");
  reg.put_bytes(kSymmetricKey, 9, {0xFF});
  ServerCell cell;
  auto built = build(reg.registry, [](const v1::registry::Object& o, uint64_t) { return o.object_type().id() == kImap; },
                     cell);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message.find("Imap"), std::string::npos) << built.error().message;
}

TEST(ServerStage, NodeIdAboveTheLimitIsRefused) {
  SettingsRegistry reg(node(std::nullopt, 512));
  ServerCell cell;
  auto built = build(reg.registry, {}, cell);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message, "Node id 512 exceeds 511, panicking to avoid data corruption");
  EXPECT_FALSE(cell.get());
}

}  // namespace
}  // namespace v1::common::config::inner
