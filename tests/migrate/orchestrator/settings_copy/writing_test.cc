#include "migrate/orchestrator/settings_copy/writing.h"

#include <gtest/gtest.h>

#include "migrate/orchestrator/settings_copy/registry_doubles.h"

namespace {

using namespace tw::testing;
namespace settings_copy = migrate::orchestrator::settings_copy;

TEST(WriteChunk, AChunkAlwaysTooLargeIsHalvedDownToSingleObjects) {
  RegistryHarness h;
  h.registry_target->refuse_write = [](const std::vector<model::RegistryObject>&) {
    return std::optional(model::Error(model::ErrorClass::BatchTooLarge, "transaction too large"));
  };
  auto ctx = h.context();
  settings_copy::KeySet failed;
  auto items = settings_copy::write_chunk(*ctx, acme_providers(1, 5), failed);
  ASSERT_TRUE(items) << items.error().to_string();
  EXPECT_EQ(h.registry_target->write_sizes, (std::vector<std::size_t>{5, 2, 1, 1, 3, 1, 2, 1, 1}));
  ASSERT_EQ(items->size(), 5u);
  for (uint64_t i = 0; i < 5; ++i) {
    const auto& item = (*items)[i];
    EXPECT_EQ(item.message, "transaction too large");
    EXPECT_EQ(item.object, model::ReportObject::named("AcmeProvider", i + 1));
    EXPECT_EQ(item.category, model::ReportCategory::Failed);
    EXPECT_EQ(item.severity, model::Severity::Error);
    EXPECT_TRUE(failed.contains({"AcmeProvider", i + 1}));
  }
}

TEST(WriteChunk, TransientErrorsAreRetriedAndOtherErrorsEndTheChunk) {
  struct Case {
    const char* name;
    std::vector<model::ErrorClass> errors;  // answers of the first writes
    bool succeeds;
  };
  const std::vector<Case> cases = {
      {"transient twice, then written", {model::ErrorClass::Transient, model::ErrorClass::Transient}, true},
      {"transient until the policy gives up", std::vector<model::ErrorClass>(3, model::ErrorClass::Transient), false},
      {"account error", {model::ErrorClass::Account}, false},
      {"fatal error", {model::ErrorClass::Fatal}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegistryHarness h;
    std::size_t calls = 0;
    h.registry_target->refuse_write = [&](const std::vector<model::RegistryObject>&) -> std::optional<model::Error> {
      if (calls < c.errors.size()) return model::Error(c.errors[calls++], "refused");
      return std::nullopt;
    };
    auto ctx = h.context();
    settings_copy::KeySet failed;
    auto items = settings_copy::write_chunk(*ctx, acme_providers(1, 2), failed);
    EXPECT_EQ(items.has_value(), c.succeeds);
    if (items) {
      EXPECT_TRUE(items->empty());
    } else {
      EXPECT_EQ(items.error().store_error().message(), "refused");
    }
    EXPECT_TRUE(failed.empty());
  }
}

TEST(WriteGroup, ANewAttemptReplacesWhatTheLastOneReported) {
  RegistryHarness h;
  auto ctx = h.context();
  settings_copy::KeySet failed{{"AcmeProvider", 1}};
  std::vector<model::ReportItem> items = {
      settings_copy::object_item({"AcmeProvider", 1}, "refused before", model::ReportCategory::Failed,
                            model::Severity::Error),
      settings_copy::object_item({"AcmeProvider", 9}, "another object", model::ReportCategory::Failed,
                            model::Severity::Error),
  };
  ASSERT_TRUE(settings_copy::write_group(*ctx, acme_providers(1, 1), failed, items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].message, "another object");
  EXPECT_TRUE(failed.empty());

  h.shutdown.request();
  EXPECT_TRUE(settings_copy::write_group(*ctx, acme_providers(1, 1), failed, items).error().is_interrupted());
}

TEST(ReadStoredHashes, AnObjectTheTargetDoesNotReturnFails) {
  RegistryHarness h;
  auto ctx = h.context();
  const auto objects = acme_providers(1, 2);
  h.registry_target->registry[{"AcmeProvider", 2}] = objects[1].body;
  settings_copy::KeySet failed;
  std::vector<model::ReportItem> items;
  auto stored = settings_copy::read_stored_hashes(*ctx, objects, failed, items);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 1u);
  EXPECT_TRUE(stored->contains({"AcmeProvider", 2}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].message, "the target accepted the object but does not return it");
  EXPECT_EQ(items[0].object, model::ReportObject::named("AcmeProvider", 1));
}

TEST(RecordObjects, UnconfirmedRowsTurnToErrorAndKeepTheirEarlierStoredHash) {
  RegistryHarness h;
  auto settings = test_settings();
  settings.batch_ops = 0;
  auto ctx = h.context(settings);
  const state::ContentHash earlier{1};
  const state::ContentHash now{2};
  ASSERT_TRUE(h.state
                  ->upsert_registry_object(ctx->run_id, {state::RegistryUpsert{{"K", 1}, {}, std::nullopt, earlier, {},
                                                                               state::RegistryStatus::Ok}})
                  .await_reply());
  std::vector<state::RegistryUpsert> rows(3);
  rows[0].key = {"K", 1};
  rows[1].key = {"K", 2};
  rows[2].key = {"K", 3};
  rows[2].status = state::RegistryStatus::Dropped;
  settings_copy::StoredHashes stored{{{"K", 1}, now}, {{"K", 2}, now}};
  settings_copy::KeySet failed{{"K", 1}};
  ASSERT_TRUE(settings_copy::record_objects(rows, *ctx, stored, failed));
  auto back = h.state->registry_objects_of_kind("K").await_reply();
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 3u);
  EXPECT_EQ((*back)[0].status, state::RegistryStatus::Error);
  EXPECT_EQ((*back)[0].stored_hash, earlier);
  EXPECT_EQ((*back)[1].status, state::RegistryStatus::Ok);
  EXPECT_EQ((*back)[1].stored_hash, now);
  EXPECT_EQ((*back)[2].status, state::RegistryStatus::Dropped);
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::RegistryWritten), 1u);
}

}  // namespace
