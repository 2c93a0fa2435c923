// The spam model copy and its check over in-memory sources and targets: the
// plan handed to the target, the read-back comparison and the rows recorded.
#include "migrate/orchestrator/spam_model_copy.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fakes.h"
#include "migrate/orchestrator/steps.h"

namespace {

using model::SpamKind;
using model::SpamModel;
using model::SpamModelUpdate;
using tw::testing::Harness;

SpamModel classifier(uint32_t weight) {
  model::SpamClassifierModel m;
  m.value = model::SpamFtrlFh{{weight, 2, 3}, 20, 1u << 20};
  return SpamModel{m};
}

SpamModel trainer(uint8_t sample) {
  model::SpamTrainingData t;
  model::SpamOptimizerState state;
  state.pairs = {{1, 2}, {3, 4}};
  state.number_32 = 5;
  t.states = {state};
  model::SpamSample s{};
  s[0] = sample;
  t.first_samples = {s};
  t.numbers = {7, 8, 9};
  return SpamModel{t};
}

model::ReportItem undecodable(SpamKind kind, std::string message) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = model::ReportObject::named(std::string(model::spam_kind_object_name(kind)), 0);
  item.category = model::ReportCategory::Skipped;
  item.severity = model::Severity::Warning;
  return item;
}

// One store's spam model values: readable ones, and kinds whose stored
// value cannot be decoded.
struct SpamStore {
  std::map<SpamKind, SpamModel> values;
  std::set<SpamKind> broken;

  // The values as one page, in the adapters' order (training data first).
  model::GlobalPage page(std::string_view prefix) const {
    model::GlobalPage p;
    std::vector<SpamModel> records;
    for (auto kind : {SpamKind::Trainer, SpamKind::Classifier}) {
      if (broken.contains(kind)) {
        p.items.push_back(undecodable(kind, std::string(prefix) + "bad block"));
      } else if (auto it = values.find(kind); it != values.end()) {
        records.push_back(it->second);
      }
    }
    p.records = std::move(records);
    return p;
  }
};

// A source whose spam_model group is read from scripted pages (page i + 1
// asked with the cursor {i}) or, without a script, from a store in one page.
class SpamSource : public tw::testing::FakeSource {
 public:
  SpamStore* store = nullptr;
  std::vector<model::GlobalPage> pages;
  std::vector<std::optional<model::GlobalCursorBytes>> cursors;
  std::vector<uint64_t> limits;
  int blob_store_calls = 0;
  int transient_failures = 0;
  std::function<void()> on_read;

  model::Result<void> blob_store() override {
    ++blob_store_calls;
    return {};
  }
  model::Result<model::GlobalPage> global_data(model::GlobalGroup group,
                                               std::optional<model::GlobalCursorBytes> cursor,
                                               uint64_t limit) override {
    EXPECT_EQ(group, model::GlobalGroup::SpamModel);
    cursors.push_back(cursor);
    limits.push_back(limit);
    if (on_read) on_read();
    if (transient_failures > 0) {
      --transient_failures;
      return std::unexpected(model::Error(model::ErrorClass::Transient, "busy"));
    }
    if (store != nullptr) return store->page("undecodable v1 spam model: ");
    size_t index = cursor ? size_t(cursor->at(0)) + 1 : 0;
    return pages.at(index);
  }
};

// A target that applies the plan to a store, optionally answering some kinds
// as not stored and altering what it stores.
class SpamTarget : public tw::testing::FakeTarget {
 public:
  SpamStore* store = nullptr;
  std::vector<std::vector<SpamModelUpdate>> plans;
  std::vector<model::ReportItem> answer;
  std::function<void(SpamStore&)> after_write;

  model::Result<std::vector<model::ReportItem>> write_spam_model(const std::vector<SpamModelUpdate>& plan) override {
    plans.push_back(plan);
    std::set<SpamKind> not_stored;
    for (const auto& item : answer)
      if (item.category == model::ReportCategory::Skipped)
        for (auto kind : {SpamKind::Classifier, SpamKind::Trainer})
          if (item.object.as_named()->name == model::spam_kind_object_name(kind)) not_stored.insert(kind);
    for (const auto& update : plan) {
      if (not_stored.contains(update.kind())) continue;
      store->broken.erase(update.kind());
      if (auto* w = std::get_if<SpamModelUpdate::Write>(&update.value)) {
        store->values.insert_or_assign(update.kind(), w->model);
      } else {
        store->values.erase(update.kind());
      }
    }
    if (after_write) after_write(*store);
    return answer;
  }
};

struct Row {
  model::Severity severity;
  std::string category;
  std::string object;
  std::string message;
  friend bool operator==(const Row&, const Row&) = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << int(r.severity) << "/" << r.category << "/" << r.object << "/" << r.message;
}

// A harness whose source and target reader are spam stores.
struct SpamHarness {
  Harness h;
  SpamStore source_store;
  SpamStore target_store;
  std::shared_ptr<SpamSource> source = std::make_shared<SpamSource>();
  std::shared_ptr<SpamTarget> target = std::make_shared<SpamTarget>();
  SpamSource reader;

  SpamHarness() {
    source->store = &source_store;
    target->store = &target_store;
    reader.store = &target_store;
    h.source = source;
    h.target = target;
  }

  std::shared_ptr<migrate::orchestrator::Context> context(model::CategorySet categories = model::Category::ALL) {
    auto settings = tw::testing::test_settings();
    settings.categories = categories;
    return h.context(settings);
  }

  std::expected<uint64_t, migrate::orchestrator::RunError> run(model::CategorySet categories = model::Category::ALL) {
    auto ctx = context(categories);
    return migrate::orchestrator::spam::copy_spam_model(*ctx, reader, {});
  }

  std::vector<Row> rows() {
    auto all = h.state->report_rows(state::ReportFilter{}).await_reply();
    EXPECT_TRUE(all.has_value());
    std::vector<Row> out;
    for (const auto& r : *all) {
      EXPECT_FALSE(r.account_id.has_value());
      EXPECT_EQ(r.object_id, std::optional<int64_t>(0));
      EXPECT_FALSE(r.explains.has_value());
      out.push_back(Row{r.severity, r.category, r.object.value_or(""), r.message});
    }
    return out;
  }
};

SpamModelUpdate write(SpamModel m) { return SpamModelUpdate{SpamModelUpdate::Write{std::move(m)}}; }
SpamModelUpdate absent(SpamKind k) { return SpamModelUpdate{SpamModelUpdate::Absent{k}}; }

const model::CategorySet kWithoutSpamModel =
    static_cast<model::CategorySet>(model::Category::ALL & ~model::Category(model::Category::SpamModel).bit());

TEST(SpamModelCopy, NotSelectedTouchesNothing) {
  SpamHarness s;
  s.source_store.values = {{SpamKind::Classifier, classifier(1)}};
  auto result = s.run(kWithoutSpamModel);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 0u);
  EXPECT_EQ(s.source->blob_store_calls, 0);
  EXPECT_TRUE(s.source->cursors.empty());
  EXPECT_TRUE(s.target->plans.empty());
  EXPECT_TRUE(s.reader.cursors.empty());
  EXPECT_TRUE(s.rows().empty());
}

// The plan follows the source, in the order classifier, training data; a
// matching read-back records nothing.
TEST(SpamModelCopy, PlansWhatTheSourceHoldsAndFindsNoDifference) {
  struct Case {
    const char* name;
    std::map<SpamKind, SpamModel> source;
    std::vector<SpamModelUpdate> plan;
  };
  const Case cases[] = {
      {"both", {{SpamKind::Trainer, trainer(1)}, {SpamKind::Classifier, classifier(1)}},
       {write(classifier(1)), write(trainer(1))}},
      {"none", {}, {absent(SpamKind::Classifier), absent(SpamKind::Trainer)}},
      {"classifier only", {{SpamKind::Classifier, classifier(4)}},
       {write(classifier(4)), absent(SpamKind::Trainer)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpamHarness s;
    s.source_store.values = c.source;
    // The target held other values before: they are replaced or removed.
    s.target_store.values = {{SpamKind::Classifier, classifier(9)}, {SpamKind::Trainer, trainer(9)}};
    auto result = s.run();
    ASSERT_TRUE(result.has_value()) << result.error().to_string();
    EXPECT_EQ(*result, 0u);
    ASSERT_EQ(s.target->plans.size(), 1u);
    EXPECT_EQ(s.target->plans[0], c.plan);
    EXPECT_EQ(s.target_store.values, c.source);
    EXPECT_EQ(s.source->blob_store_calls, 1);
    EXPECT_EQ(s.reader.blob_store_calls, 1);
    EXPECT_TRUE(s.rows().empty());
  }
}

// Pages are read with the batch limit until there is no next cursor.
TEST(SpamModelCopy, ReadsEveryPageWithTheBatchLimit) {
  SpamHarness s;
  s.source->store = nullptr;
  model::GlobalPage first;
  first.records = std::vector<SpamModel>{trainer(3)};
  first.next = model::GlobalCursorBytes{0};
  model::GlobalPage second;
  second.records = std::vector<SpamModel>{classifier(3), classifier(4)};
  s.source->pages = {first, second};
  s.source->transient_failures = 1;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 0;
  auto ctx = s.h.context(settings);
  auto result = migrate::orchestrator::spam::copy_spam_model(*ctx, s.reader, {});
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  EXPECT_EQ(*result, 0u);
  // The transient failure was retried; the second page was asked with the first's cursor.
  ASSERT_EQ(s.source->cursors.size(), 3u);
  EXPECT_EQ(s.source->cursors[2], std::optional<model::GlobalCursorBytes>(model::GlobalCursorBytes{0}));
  EXPECT_EQ(s.source->limits, (std::vector<uint64_t>{1, 1, 1}));
  // The first record of each kind is written.
  ASSERT_EQ(s.target->plans.size(), 1u);
  EXPECT_EQ(s.target->plans[0], (std::vector<SpamModelUpdate>{write(classifier(3)), write(trainer(3))}));
}

TEST(SpamModelCopy, PagesThatDoNotAdvanceFailBeforeAnyWrite) {
  SpamHarness s;
  s.source->store = nullptr;
  model::GlobalPage first;
  first.records = std::vector<SpamModel>{};
  first.next = model::GlobalCursorBytes{0};
  model::GlobalPage second = first;  // answers the same cursor again
  s.source->pages = {first, second};
  auto result = s.run();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(), "fatal error: source spam model pages did not advance");
  EXPECT_TRUE(s.target->plans.empty());
  EXPECT_TRUE(s.rows().empty());
}

// An undecodable source value is neither written nor compared; a note says
// what the target kept.
TEST(SpamModelCopy, UndecodableSourceValueLeavesTheTargetsValue) {
  const std::string reason = "undecodable v0.16 spam model, v1 retrains it: bad block";
  struct Case {
    const char* name;
    bool target_readable;
    bool target_broken;
    Row note;
  };
  const Case cases[] = {
      {"target holds a readable value", true, false,
       {model::Severity::Info, "changed", "spamTrainer",
        "the source spam model cannot be read (" + reason +
            "); the target already holds a readable model and it was kept"}},
      {"target holds none", false, false,
       {model::Severity::Warning, "skipped", "spamTrainer",
        "the source spam model cannot be read (" + reason + "); the stored model was left untouched"}},
      {"target's value cannot be read either", false, true,
       {model::Severity::Warning, "skipped", "spamTrainer",
        "the source spam model cannot be read (" + reason + "); the stored model was left untouched"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpamHarness s;
    s.source->store = nullptr;
    model::GlobalPage page;
    page.records = std::vector<SpamModel>{classifier(1)};
    page.items = {undecodable(SpamKind::Trainer, reason)};
    s.source->pages = {page};
    if (c.target_readable) s.target_store.values[SpamKind::Trainer] = trainer(5);
    if (c.target_broken) s.target_store.broken.insert(SpamKind::Trainer);
    auto result = s.run();
    ASSERT_TRUE(result.has_value()) << result.error().to_string();
    EXPECT_EQ(*result, 0u);
    ASSERT_EQ(s.target->plans.size(), 1u);
    EXPECT_EQ(s.target->plans[0], std::vector<SpamModelUpdate>{write(classifier(1))});
    EXPECT_EQ(s.rows(), std::vector<Row>{c.note});
  }
}

TEST(SpamModelCopy, BothSourceValuesUndecodableGiveAnEmptyPlanAndTwoNotes) {
  SpamHarness s;
  s.source_store.broken = {SpamKind::Classifier, SpamKind::Trainer};
  auto result = s.run();
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  EXPECT_EQ(*result, 0u);
  ASSERT_EQ(s.target->plans.size(), 1u);
  EXPECT_TRUE(s.target->plans[0].empty());
  auto rows = s.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].object, "spamClassifier");
  EXPECT_EQ(rows[1].object, "spamTrainer");
  for (const auto& r : rows) EXPECT_EQ(r.category, "skipped");
}

// Differences between the source and the read-back are mismatch rows, and
// their number is the result.
TEST(SpamModelCopy, ReadBackDifferencesAreMismatchRows) {
  struct Case {
    const char* name;
    std::map<SpamKind, SpamModel> source;
    std::function<void(SpamStore&)> after_write;
    std::vector<Row> rows;
  };
  auto mismatch = [](const char* object, const char* message) {
    return Row{model::Severity::Verify, "mismatch", object, message};
  };
  const Case cases[] = {
      {"one field differs", {{SpamKind::Classifier, classifier(1)}, {SpamKind::Trainer, trainer(1)}},
       [](SpamStore& t) { t.values[SpamKind::Trainer] = trainer(2); },
       {mismatch("spamTrainer", "the spam model read back from the target differs from the source")}},
      {"written value missing", {{SpamKind::Classifier, classifier(1)}},
       [](SpamStore& t) { t.values.erase(SpamKind::Classifier); },
       {mismatch("spamClassifier", "the spam model written by the final step is missing")}},
      {"removed value still there", {{SpamKind::Classifier, classifier(1)}},
       [](SpamStore& t) { t.values[SpamKind::Trainer] = trainer(1); },
       {mismatch("spamTrainer", "the source has no spam model but the target still holds one")}},
      {"read-back undecodable, written and deleted", {{SpamKind::Classifier, classifier(1)}},
       [](SpamStore& t) { t.broken = {SpamKind::Classifier, SpamKind::Trainer}; },
       {mismatch("spamClassifier", "the spam model written by the final step cannot be read back from the target"),
        mismatch("spamTrainer", "the spam model written by the final step cannot be read back from the target")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpamHarness s;
    s.source_store.values = c.source;
    s.target->after_write = c.after_write;
    auto result = s.run();
    ASSERT_TRUE(result.has_value()) << result.error().to_string();
    EXPECT_EQ(*result, c.rows.size());
    EXPECT_EQ(s.rows(), c.rows);
  }
}

// A kind the target reports as not stored is not compared; its item is
// recorded.
TEST(SpamModelCopy, KindTheTargetDidNotStoreIsNotCompared) {
  SpamHarness s;
  s.source_store.values = {{SpamKind::Classifier, classifier(1)}, {SpamKind::Trainer, trainer(1)}};
  s.target->answer = {undecodable(SpamKind::Trainer, "the spam model cannot be encoded: too big")};
  auto result = s.run();
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  EXPECT_EQ(*result, 0u);
  EXPECT_EQ(s.rows(), (std::vector<Row>{{model::Severity::Warning, "skipped", "spamTrainer",
                                         "the spam model cannot be encoded: too big"}}));
}

TEST(SpamModelCopy, ShutdownDuringTheReadBackEndsAfterTheWrite) {
  SpamHarness s;
  s.source_store.values = {{SpamKind::Classifier, classifier(1)}};
  auto ctx = s.context();
  s.target->after_write = [&](SpamStore&) { s.h.shutdown.request(); };
  auto result = migrate::orchestrator::spam::copy_spam_model(*ctx, s.reader, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().to_string(), "interrupted by shutdown request");
  EXPECT_EQ(s.target->plans.size(), 1u);
  EXPECT_TRUE(s.reader.cursors.empty());
  EXPECT_TRUE(s.rows().empty());
}

// The run's spam model step is this copy.
TEST(SpamModelCopy, IsTheRunsSpamModelStep) {
  SpamHarness s;
  s.source_store.values = {{SpamKind::Classifier, classifier(1)}};
  s.target->after_write = [](SpamStore& t) { t.values.clear(); };
  auto steps = std::make_shared<migrate::orchestrator::PassSteps>();
  auto ctx = s.h.context(tw::testing::test_settings(), steps);
  auto result = steps->verify_spam_model(*ctx, s.reader, {});
  ASSERT_TRUE(result.has_value()) << result.error().to_string();
  EXPECT_EQ(*result, 1u);
}

}  // namespace
