#include "migrate/orchestrator/preflight.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "state/content_hash.h"

namespace {

using namespace tw::testing;
using migrate::orchestrator::preflight::preflight_target;
using state::MetaKey;

std::optional<std::string> meta(Harness& h, MetaKey key) { return *h.state->meta(key).await_reply(); }

TEST(Preflight, FirstRunPreparesTheTargetAndRecordsItsValues) {
  Harness h;
  auto settings = test_settings();
  settings.source_def_hash = "abc";
  settings.categories = 0x0007;
  LogCapture logs(platform::log::Level::Warn);
  auto ctx = h.context(settings);
  auto r = preflight_target(*ctx, {});
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  EXPECT_EQ(meta(h, MetaKey::SourceDefHash), "abc");
  EXPECT_FALSE(meta(h, MetaKey::TargetDefHash).has_value());
  EXPECT_FALSE(meta(h, MetaKey::Categories).has_value()) << "recorded when the run ends ok (run_loop_test)";
  EXPECT_EQ(meta(h, MetaKey::ToolVersion), "1.0.8");
  EXPECT_EQ(meta(h, MetaKey::TargetSchemaVersion), "7");
  EXPECT_TRUE(meta(h, MetaKey::CreatedAt).has_value());
  ASSERT_TRUE(h.target->generation.has_value());
  const std::string g = migrate::orchestrator::preflight::format_generation(*h.target->generation);
  EXPECT_EQ(meta(h, MetaKey::ClaimGeneration), g);
  EXPECT_EQ(meta(h, MetaKey::ClaimGenerationPending), g);
  EXPECT_TRUE(logs.sink->events().empty());

  // A later run of the same state directory passes and replaces the generation.
  auto again = h.context(settings);
  ASSERT_TRUE(preflight_target(*again, {}).has_value());
  EXPECT_NE(migrate::orchestrator::preflight::format_generation(*h.target->generation), g);
}

TEST(Preflight, RefusalsWithTheirMessages) {
  struct Case {
    std::string name;
    std::function<void(Harness&, migrate::orchestrator::RunSettings&)> setup;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"definition differs in case",
       [](Harness& h, auto& s) {
         ASSERT_TRUE(h.state->set_meta(MetaKey::TargetDefHash, "ABC").await_reply());
         s.target_def_hash = "abc";
       },
       "preflight check failed: the target store definition differs from the one recorded in the state database"},
      {"foreign target", [](Harness& h, auto&) { h.target->target_state = model::TargetState::foreign(); },
       "preflight check failed: the target store contains data that was not written by this tool"},
      {"empty target with progress",
       [](Harness& h, auto&) { ASSERT_TRUE(h.state->set_meta(MetaKey::TargetSchemaVersion, "7").await_reply()); },
       "preflight check failed: the target store is empty but the state database records earlier progress; use a "
       "new --state directory"},
      {"bad recorded version",
       [](Harness& h, auto&) { ASSERT_TRUE(h.state->set_meta(MetaKey::TargetSchemaVersion, "7x").await_reply()); },
       "preflight check failed: invalid target schema version 7x in state"},
      {"other claim",
       [](Harness& h, auto&) {
         h.target->target_state = model::TargetState::initialized(7);
         h.target->own_claim = false;
       },
       "preflight check failed: the target store is not empty; the first run requires an empty target"},
      {"schema differs",
       [](Harness& h, auto&) {
         h.target->target_state = model::TargetState::initialized(7);
         ASSERT_TRUE(h.state->set_meta(MetaKey::TargetSchemaVersion, "+6").await_reply());
       },
       "preflight check failed: target schema version 7 differs from the recorded 6"},
      {"another state directory",
       [](Harness& h, auto&) { h.target->generation = model::ClaimGeneration{1}; },
       "preflight check failed: another state directory has used this target since this one last ran; use the "
       "--state directory that ran last. A state directory restored from a backup or copied cannot continue: start "
       "again with a new --state directory and a new, empty target"},
      {"final done",
       [](Harness& h, auto&) { ASSERT_TRUE(h.state->set_meta(MetaKey::FinalDone, "").await_reply()); },
       "preflight check failed: the final run has already completed and v1 may be live; use --force-after-final to "
       "write anyway"},
  };
  for (const auto& c : cases) {
    Harness h;
    auto settings = test_settings();
    c.setup(h, settings);
    auto ctx = h.context(settings);
    auto r = preflight_target(*ctx, {});
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error().to_string(), c.message) << c.name;
  }
}

TEST(Preflight, PendingGenerationIsAccepted) {
  Harness h;
  const model::ClaimGeneration g{9, 9};
  h.target->generation = g;
  h.target->target_state = model::TargetState::initialized(7);
  ASSERT_TRUE(h.state->set_meta(MetaKey::TargetSchemaVersion, "7").await_reply());
  ASSERT_TRUE(h.state->set_meta(MetaKey::ClaimGeneration, "0123456789ABCDEF0123456789abcdef").await_reply());
  ASSERT_TRUE(
      h.state->set_meta(MetaKey::ClaimGenerationPending, migrate::orchestrator::preflight::format_generation(g))
          .await_reply());
  auto ctx = h.context();
  ASSERT_TRUE(preflight_target(*ctx, {}).has_value());
}

TEST(Preflight, GenerationText) {
  using migrate::orchestrator::preflight::parse_generation;
  EXPECT_TRUE(parse_generation("00112233445566778899aabbccddeeff").has_value());
  EXPECT_FALSE(parse_generation("00112233445566778899AABBCCDDEEFF").has_value());
  EXPECT_FALSE(parse_generation("00112233445566778899aabbccddee").has_value());
  using migrate::orchestrator::preflight::parse_schema_version;
  EXPECT_EQ(parse_schema_version("+7"), 7u);
  for (auto bad : {"7x", "-7", "+", ""}) EXPECT_FALSE(parse_schema_version(bad).has_value()) << bad;
}

TEST(Preflight, ForcedRunClearsTheFinalMark) {
  Harness h;
  ASSERT_TRUE(h.state->set_meta(MetaKey::FinalDone, "123").await_reply());
  auto settings = test_settings();
  settings.force_after_final = true;
  LogCapture logs(platform::log::Level::Warn);
  auto ctx = h.context(settings);
  ASSERT_TRUE(preflight_target(*ctx, {}).has_value());
  EXPECT_FALSE(meta(h, MetaKey::FinalDone).has_value());
  EXPECT_EQ(logs.with_message("the completed final run is no longer marked done because this run writes to the "
                              "target again; run --final again before starting v1")
                .size(),
            1u);
}

TEST(Preflight, ChangedCategoriesWarn) {
  Harness h;
  ASSERT_TRUE(h.state->set_meta(MetaKey::Categories, "mail").await_reply());
  auto settings = test_settings();
  settings.categories = 0x0004 | 0x0010;
  LogCapture logs(platform::log::Level::Warn);
  auto ctx = h.context(settings);
  ASSERT_TRUE(preflight_target(*ctx, {}).has_value());
  auto warned = logs.with_message(
      "data categories changed since the previous run; newly included categories are copied for every account by "
      "this run, and data of excluded categories stays in the target as last copied");
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(std::get<std::string>(*warned[0].field("recorded")), "mail");
  EXPECT_EQ(std::get<std::string>(*warned[0].field("current")), "mail,contacts");
}

TEST(Preflight, RegistrySpotCheck) {
  Harness h;
  h.target->target_state = model::TargetState::initialized(7);
  ASSERT_TRUE(h.state->set_meta(MetaKey::TargetSchemaVersion, "7").await_reply());
  auto body = platform::json::parse("{\"b\":1,\"a\":\"x\"}").value();
  state::RegistryUpsert up;
  up.key = state::RegistryKey{"Domain", 4};
  up.stored_hash = state::content_hash(std::string("{\"a\":\"x\",\"b\":1}"));
  ASSERT_TRUE(h.state->upsert_registry_object(1, {up}).await_reply());
  h.target->registry[{"Domain", 4}] = body;
  ASSERT_TRUE(preflight_target(*h.context(), {}).has_value());

  h.target->registry[{"Domain", 4}] = platform::json::parse("{\"a\":\"y\"}").value();
  auto differs = preflight_target(*h.context(), {});
  ASSERT_FALSE(differs.has_value());
  EXPECT_EQ(differs.error().to_string(),
            "preflight check failed: registry object Domain/4 in the target differs from the one this tool wrote; is "
            "this the right target store?");

  h.target->registry.clear();
  auto missing = preflight_target(*h.context(), {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().to_string(),
            "preflight check failed: registry object Domain/4 recorded in the state database is missing from the "
            "target");
}

TEST(Preflight, RegistrySpotCheckToleratesWhatTheServerChanges) {
  // Kinds the server deletes or rewrites itself pass, bare or in schema
  // form; any other kind does not.
  struct Case {
    std::string kind;
    std::optional<std::string> target_body;  // none: the target lacks the object
    bool passes;
  };
  const std::string file_certificate =
      "{\"certificate\":{\"@type\":\"File\"},\"privateKey\":{\"@type\":\"File\"}}";
  const std::vector<Case> cases = {
      {"AllowedIp", std::nullopt, true},
      {"x:AllowedIp", std::nullopt, true},
      {"x:BlockedIp", std::nullopt, true},
      {"x:Certificate", std::nullopt, true},
      {"x:Domain", std::nullopt, false},
      {"x:x:AllowedIp", std::nullopt, false},
      {"allowedIp", std::nullopt, false},
      {"x:Certificate", file_certificate, true},
      {"Certificate", file_certificate, true},
      {"x:Certificate", "{\"certificate\":{\"@type\":\"File\"},\"privateKey\":\"pem\"}", false},
      {"x:Domain", file_certificate, false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.target->target_state = model::TargetState::initialized(7);
    ASSERT_TRUE(h.state->set_meta(MetaKey::TargetSchemaVersion, "7").await_reply());
    state::RegistryUpsert up;
    up.key = state::RegistryKey{c.kind, 4};
    up.stored_hash = state::content_hash(std::string("{\"a\":1}"));
    ASSERT_TRUE(h.state->upsert_registry_object(1, {up}).await_reply());
    if (c.target_body) h.target->registry[{c.kind, 4}] = platform::json::parse(*c.target_body).value();
    auto r = preflight_target(*h.context(), {});
    EXPECT_EQ(r.has_value(), c.passes) << c.kind << " " << c.target_body.value_or("missing");
  }
}

TEST(Preflight, ObservationWindow) {
  Harness h;
  h.source->account_list = {{5, 1}};
  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  settings.final_observation = std::chrono::milliseconds(10);
  // The second listing shows a new account.
  h.source->after_accounts = [&] {
    std::lock_guard lock(h.source->mutex);
    h.source->account_list.push_back({1, 2});
  };
  auto ctx = h.context(settings);
  auto moved = preflight_target(*ctx, {});
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error().to_string(),
            "preflight check failed: source change counters moved during the 0 second observation window; stop every "
            "v0.16 node before run --final");

  Harness quiet;
  settings.final_observation = std::chrono::seconds(30);
  quiet.shutdown.request();
  auto interrupted = preflight_target(*quiet.context(settings), {});
  ASSERT_FALSE(interrupted.has_value());
  EXPECT_TRUE(interrupted.error().is_interrupted());
}

TEST(Preflight, PrecheckErrors) {
  using namespace migrate::orchestrator::preflight;
  EXPECT_EQ(v1_precheck_error(model::Error(model::ErrorClass::Transient, "io")).to_string(),
            "fatal error: cannot check that the v1 target is a new empty store, refusing to open it: transient "
            "error: io");
  EXPECT_EQ(v1_precheck_error("").message(),
            "cannot check that the v1 target is a new empty store, refusing to open it: ");
  EXPECT_EQ(v016_precheck_error("locked").message(), "cannot open the existing v0.16 target read-only to check it: locked");
}

}  // namespace
