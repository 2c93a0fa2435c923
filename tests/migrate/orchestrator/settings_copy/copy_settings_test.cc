#include "migrate/orchestrator/settings_copy/copy_settings.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "mapping/references.h"
#include "migrate/orchestrator/settings_copy/registry_doubles.h"
#include "migrate/orchestrator/settings_copy/writing.h"
#include "migrate/orchestrator/state_call.h"

namespace {

using namespace tw::testing;
using migrate::orchestrator::stats::Counter;
using platform::json::Json;
namespace settings_copy = migrate::orchestrator::settings_copy;

std::vector<state::RegistryRow> rows_of(RegistryHarness& h, const std::string& kind) {
  auto rows = h.state->registry_objects_of_kind(kind).await_reply();
  EXPECT_TRUE(rows) << rows.error().to_string();
  return rows ? *rows : std::vector<state::RegistryRow>{};
}

// The messages of every report row.
std::string report_messages(RegistryHarness& h) {
  auto rows = h.state->report_rows(state::ReportFilter{}).await_reply();
  std::string out;
  if (rows)
    for (const auto& row : *rows) out += row.message + "\n";
  return out;
}

std::vector<state::RegistryKey> pending_of(RegistryHarness& h) {
  auto keys = h.state->registry_pending().await_reply();
  EXPECT_TRUE(keys);
  return keys ? *keys : std::vector<state::RegistryKey>{};
}

TEST(CopySettings, WritesRecordsAndThenLeavesAnUnchangedSourceAlone) {
  RegistryHarness h;
  h.registry_source->put("AcmeProvider", acme_providers(1, 3));
  h.registry_source->put("Domain", {{"Domain", 7, {{"name", "example.org"}, {"oldName", "old.example.org"}}}});
  // AcmeProvider keeps no id counter in the target; Domain does.
  h.registry_source->counters = {{"AcmeProvider", 40}, {"Domain", 12}, {"Role", 0}};
  {
    auto ctx = h.run_context();
    auto blobs = settings_copy::copy_settings(*ctx, false);
    ASSERT_TRUE(blobs) << blobs.error().to_string();
    EXPECT_TRUE(blobs->objects.empty());
    EXPECT_EQ(ctx->stats.get(Counter::RegistryWritten), 4u);
    // A note per provider and the dropped property of the domain.
    EXPECT_EQ(ctx->stats.get(Counter::Issues), 4u) << report_messages(h);
  }
  EXPECT_EQ(h.registry_target->registry.size(), 4u);
  EXPECT_EQ(h.registry_target->registry.at({"x:Domain", 7}), (platform::json::Json{{"name", "example.org"}}));
  const auto rows = rows_of(h, "x:AcmeProvider");
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) {
    EXPECT_EQ(row.status, state::RegistryStatus::Ok);
    EXPECT_TRUE(row.stored_hash);
    EXPECT_EQ(row.stored_hash, row.target_hash);
  }
  EXPECT_TRUE(pending_of(h).empty());
  ASSERT_EQ(h.registry_target->raised.size(), 1u);
  EXPECT_EQ(h.registry_target->raised[0], (model::RegistryCounter{"x:Domain", 12}));

  const std::size_t writes = h.registry_target->write_sizes.size();
  auto ctx = h.run_context();
  auto again = settings_copy::copy_settings(*ctx, false);
  ASSERT_TRUE(again) << again.error().to_string();
  EXPECT_EQ(h.registry_target->write_sizes.size(), writes);
  EXPECT_EQ(ctx->stats.get(Counter::RegistryWritten), 0u);
  EXPECT_EQ(ctx->stats.get(Counter::Issues), 0u);
}

TEST(CopySettings, ObjectsTheConversionAddsAreWrittenOnce) {
  RegistryHarness h;
  h.complete_singletons = true;
  h.registry_source->put("AcmeProvider", acme_providers(1, 1));
  auto first = settings_copy::copy_settings(*h.run_context(), false);
  ASSERT_TRUE(first) << first.error().to_string();
  std::string keys;
  for (const auto& [key, value] : h.registry_target->registry) keys += key.first + " " + value.dump() + "\n";
  ASSERT_TRUE(h.registry_target->registry.contains({"x:Cache", std::nullopt})) << keys << report_messages(h);
  const auto rows = rows_of(h, "x:Cache");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, state::RegistryStatus::Ok);

  const std::size_t writes = h.registry_target->write_sizes.size();
  ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(), false));
  EXPECT_EQ(h.registry_target->write_sizes.size(), writes);
}

TEST(CopySettings, WritesAgainWhatFailedOrWasLeftPendingAndCountsARepeatedFailureInThatRun) {
  RegistryHarness h;
  h.registry_source->put("AcmeProvider", acme_providers(1, 3));
  h.registry_target->refuse_write = [](const std::vector<model::RegistryObject>& objects) -> std::optional<model::Error> {
    for (const auto& o : objects)
      if (o.id == 2u) return model::Error(model::ErrorClass::BatchTooLarge, "too large");
    return std::nullopt;
  };
  {
    auto ctx = h.run_context();
    ASSERT_TRUE(settings_copy::copy_settings(*ctx, false));
    EXPECT_EQ(ctx->stats.get(Counter::Errors), 1u);
  }
  auto rows = rows_of(h, "x:AcmeProvider");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].status, state::RegistryStatus::Error);

  // Unchanged but failed: written again; its conversion notes are not
  // repeated, but the failure is recorded for this run too, so that a run
  // which leaves the object not copied does not end "ok".
  h.registry_target->write_sizes.clear();
  {
    auto ctx = h.run_context();
    ASSERT_TRUE(settings_copy::copy_settings(*ctx, false));
    EXPECT_EQ(h.registry_target->write_sizes, (std::vector<std::size_t>{1}));
    EXPECT_EQ(ctx->stats.get(Counter::Issues), 1u) << report_messages(h);
    EXPECT_EQ(ctx->stats.get(Counter::Errors), 1u);
  }

  // A key an interrupted run left pending is written whatever its hashes.
  h.registry_target->refuse_write = nullptr;
  ASSERT_TRUE(h.state->set_registry_pending({{"x:AcmeProvider", 3}}, {}).await_reply());
  h.registry_target->write_sizes.clear();
  auto ctx = h.run_context();
  ASSERT_TRUE(settings_copy::copy_settings(*ctx, false));
  EXPECT_EQ(h.registry_target->write_sizes, (std::vector<std::size_t>{2}));
  for (const auto& row : rows_of(h, "x:AcmeProvider")) EXPECT_EQ(row.status, state::RegistryStatus::Ok);
  EXPECT_TRUE(pending_of(h).empty());
}

TEST(CopySettings, MassRemovalGuardHoldsMoreThanATenthOfAKind) {
  struct Case {
    uint64_t tracked;
    uint64_t missing;
    bool removed;
  };
  for (const Case c : {Case{20, 9, true}, Case{99, 10, false}, Case{100, 10, true}}) {
    SCOPED_TRACE(testing::Message() << c.missing << " of " << c.tracked);
    RegistryHarness h;
    LogCapture log;
    h.registry_source->put("AcmeProvider", acme_providers(1, c.tracked));
    ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(), false));
    h.registry_source->put("AcmeProvider", acme_providers(1, c.tracked - c.missing));
    auto ctx = h.run_context();
    ASSERT_TRUE(settings_copy::copy_settings(*ctx, false));
    const std::string message = fmt::format(
        "the source lists {} fewer x:AcmeProvider objects than the state database ({} tracked); not deleting them. "
        "Check the source configuration or pass --allow-mass-removal",
        c.missing, c.tracked);
    if (c.removed) {
      EXPECT_EQ(h.registry_target->registry.size(), c.tracked - c.missing);
      EXPECT_EQ(rows_of(h, "x:AcmeProvider").size(), c.tracked - c.missing);
      EXPECT_EQ(ctx->stats.get(Counter::RegistryDeleted), c.missing);
      EXPECT_TRUE(log.with_message(message).empty());
    } else {
      EXPECT_EQ(h.registry_target->registry.size(), c.tracked);
      EXPECT_EQ(rows_of(h, "x:AcmeProvider").size(), c.tracked);
      EXPECT_TRUE(h.registry_target->deleted.empty());
      EXPECT_EQ(log.with_message(message).size(), 1u);
      EXPECT_EQ(ctx->stats.get(Counter::Errors), 1u);

      // --allow-mass-removal lets them go.
      auto settings = test_settings();
      settings.allow_mass_removal = true;
      ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(settings), false));
      EXPECT_EQ(h.registry_target->registry.size(), c.tracked - c.missing);
    }
  }
}

TEST(CopySettings, AnObjectTheConversionNowDropsLeavesTheTargetAndKeepsADroppedRow) {
  RegistryHarness h;
  h.registry_source->put("Domain", {{"Domain", 1, {{"name", "a.example"}}}, {"Domain", 2, {{"name", "b.example"}}}});
  ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(), false));
  h.registry_source->put("Domain", {{"Domain", 1, Json("not an object")}, {"Domain", 2, {{"name", "b.example"}}}});
  auto ctx = h.run_context();
  ASSERT_TRUE(settings_copy::copy_settings(*ctx, false));
  EXPECT_EQ(h.registry_target->deleted, (std::vector<model::RegistryRef>{{"x:Domain", 1}}));
  EXPECT_EQ(ctx->stats.get(Counter::RegistryDropped), 1u);
  const auto rows = rows_of(h, "x:Domain");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].status, state::RegistryStatus::Dropped);
  EXPECT_FALSE(rows[0].target_hash);
  EXPECT_TRUE(pending_of(h).empty());

  // The drop is on record: a third run changes nothing.
  auto third = h.run_context();
  ASSERT_TRUE(settings_copy::copy_settings(*third, false));
  EXPECT_EQ(third->stats.get(Counter::RegistryDropped), 0u);
  EXPECT_EQ(third->stats.get(Counter::Issues), 0u);
}

TEST(CopySettings, AShutdownBetweenChunksLeavesTheRestPendingForTheNextRun) {
  RegistryHarness h;
  h.registry_source->put("AcmeProvider", acme_providers(1, 4));
  auto settings = test_settings();
  settings.batch_ops = 2;
  h.registry_target->refuse_write = [&](const std::vector<model::RegistryObject>&) -> std::optional<model::Error> {
    h.shutdown.request();
    return std::nullopt;
  };
  auto interrupted = settings_copy::copy_settings(*h.run_context(settings), false);
  ASSERT_FALSE(interrupted);
  EXPECT_TRUE(interrupted.error().is_interrupted());
  EXPECT_EQ(h.registry_target->registry.size(), 2u);
  EXPECT_EQ(pending_of(h).size(), 4u);
  EXPECT_TRUE(rows_of(h, "x:AcmeProvider").empty());

  h.registry_target->refuse_write = nullptr;
  h.shutdown = migrate::orchestrator::ShutdownFlag();
  ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(settings), false));
  EXPECT_EQ(h.registry_target->registry.size(), 4u);
  EXPECT_EQ(rows_of(h, "x:AcmeProvider").size(), 4u);
  EXPECT_TRUE(pending_of(h).empty());
}

TEST(CopySettings, TheGuardHoldsWhatDependsOnHeldObjectsAndNamesInterruptedWrites) {
  RegistryHarness h;
  LogCapture log;
  h.registry_source->put("AcmeProvider", acme_providers(1, 10));
  h.registry_source->put("Domain", {{"Domain", 1, {{"name", "a.example"}}},
                                    {"Domain", 2, {{"name", "b.example"}, {"acmeProviderId", "b"}}}});
  ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(), false));
  ASSERT_EQ(h.registry_target->registry.at({"x:Domain", 2}).at("acmeProviderId"), "b");
  h.registry_source->put("AcmeProvider", {});
  h.registry_source->put("Domain", {{"Domain", 1, {{"name", "a.example"}}}});
  // Ten more an interrupted run wrote that no source object matches.
  std::vector<state::RegistryKey> interrupted;
  for (uint64_t id = 101; id <= 110; ++id) interrupted.push_back({"x:Role", id});
  ASSERT_TRUE(h.state->set_registry_pending(interrupted, {}).await_reply());

  ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(), false));
  EXPECT_TRUE(h.registry_target->deleted.empty());
  EXPECT_EQ(log.with_message("not deleting x:Domain/2: it belongs to x:AcmeProvider/1, whose removal is held by the "
                             "mass-removal guard")
                .size(),
            1u);
  EXPECT_EQ(log.with_message("10 x:Role objects written by an interrupted run are no longer in the source; not "
                             "deleting them. Check the source configuration or pass --allow-mass-removal")
                .size(),
            1u);
  EXPECT_EQ(rows_of(h, "x:Domain").size(), 2u);
  EXPECT_EQ(rows_of(h, "x:AcmeProvider").size(), 10u);
}

TEST(CopySettings, ASourceWithoutDomainsHoldsEveryDomainRemoval) {
  RegistryHarness h;
  LogCapture log;
  h.registry_source->put("Domain", {{"Domain", 1, {{"name", "a.example"}}}});
  ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(), false));
  h.registry_source->put("Domain", {});
  ASSERT_TRUE(settings_copy::copy_settings(*h.run_context(), false));
  EXPECT_EQ(h.registry_target->registry.size(), 1u);
  EXPECT_EQ(log.with_message("the source lists 1 fewer x:Domain objects than the state database (1 tracked); not "
                             "deleting them. Check the source configuration or pass --allow-mass-removal")
                .size(),
            1u);
}

TEST(CopySettings, UnreadableObjectsOfSelectedCategoriesAreReportedOnce) {
  RegistryHarness h;
  h.registry_source->put("AcmeProvider", acme_providers(1, 1));
  // Tasks are never the settings copy's business.
  h.registry_source->unreadable = {{"Domain", 5}, {"Task", 6}};
  auto ctx = h.run_context();
  ASSERT_TRUE(settings_copy::copy_settings(*ctx, false));
  auto rows = h.state->report_rows(state::ReportFilter{}).await_reply();
  ASSERT_TRUE(rows);
  std::vector<state::ReportRow> unreadable;
  for (const auto& row : *rows)
    if (row.message ==
        "unreadable in the v0.16 store and also ignored by v0.16.27; not migrated, recreate it in v1 if needed")
      unreadable.push_back(row);
  ASSERT_EQ(unreadable.size(), 1u) << report_messages(h);
  EXPECT_EQ(unreadable[0].object, "Domain");
  EXPECT_EQ(unreadable[0].object_id, 5);
  EXPECT_EQ(unreadable[0].severity, model::Severity::Warning);
}

// A target that refuses a role naming a role it does not hold, as a store
// that checks references does.
class CheckingTarget : public RegistryTarget {
 public:
  model::Result<std::vector<model::ReportItem>> write_registry(const std::vector<model::RegistryObject>& objects) override {
    std::vector<model::ReportItem> items;
    for (const auto& object : objects) {
      std::string missing;
      if (object.kind == "x:Role" && object.body.contains("roleIds"))
        for (const auto& [id, _] : object.body["roleIds"].items()) {
          const auto number = mapping::decode_id(id);
          std::lock_guard lock(mutex);
          if (!number || (object.id != number && !registry.contains({"x:Role", number}))) missing = id;
        }
      if (missing.empty()) {
        auto written = RegistryTarget::write_registry({object});
        if (!written) return written;
        continue;
      }
      items.push_back(settings_copy::object_item({object.kind, object.id}, "unknown role " + missing,
                                                 model::ReportCategory::Failed, model::Severity::Error));
    }
    return items;
  }
};

TEST(CopySettings, TwoObjectsThatReferToEachOtherAreBothWritten) {
  RegistryHarness h;
  auto target = std::make_shared<CheckingTarget>();
  h.registry_target = target;
  h.target = target;
  // Roles 1 ("b") and 2 ("c") name each other; role 3 names role 1.
  h.registry_source->put("Role", {{"Role", 1, {{"name", "one"}, {"roleIds", {{"c", true}}}}},
                                  {"Role", 2, {{"name", "two"}, {"roleIds", {{"b", true}}}}},
                                  {"Role", 3, {{"name", "three"}, {"roleIds", {{"b", true}}}}}});
  auto ctx = h.run_context();
  ASSERT_TRUE(settings_copy::copy_settings(*ctx, false));
  EXPECT_EQ(ctx->stats.get(Counter::Errors), 0u) << report_messages(h);
  ASSERT_EQ(target->registry.size(), 3u) << report_messages(h);
  EXPECT_EQ(target->registry.at({"x:Role", 1}).at("roleIds"), (Json{{"c", true}}));
  EXPECT_EQ(target->registry.at({"x:Role", 2}).at("roleIds"), (Json{{"b", true}}));
  for (const auto& row : rows_of(h, "x:Role")) EXPECT_EQ(row.status, state::RegistryStatus::Ok);
  EXPECT_TRUE(pending_of(h).empty());
}

TEST(CopySettings, WithoutASettingsContextTheCopyFails) {
  RegistryHarness h;
  auto ctx = h.context();
  auto result = settings_copy::copy_settings(*ctx, false);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().store_error().error_class(), model::ErrorClass::Fatal);
}

}  // namespace
