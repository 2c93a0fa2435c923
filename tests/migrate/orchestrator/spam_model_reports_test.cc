#include <gtest/gtest.h>

#include "migrate/orchestrator/spam_model_reports.h"

namespace migrate::orchestrator::spam {
namespace {

model::ReportItem item(state::ReportCategory category, model::ReportObject object) {
  model::ReportItem i;
  i.message = "m";
  i.category = category;
  i.object = std::move(object);
  return i;
}

TEST(SkippedSpamModels, OnlySkippedNamedModelParts) {
  using C = state::ReportCategory;
  using O = model::ReportObject;
  EXPECT_EQ(skipped_spam_models({item(C::Skipped, O::named("spamTrainer", std::nullopt)),
                                 item(C::Failed, O::named("spamClassifier", std::nullopt))}),
            (std::vector<bool>{true}));
  EXPECT_EQ(skipped_spam_models({item(C::Skipped, O::named("spamClassifier", 4)), item(C::Skipped, O::none()),
                                 item(C::Skipped, O::named("SpamTrainer", std::nullopt)),
                                 item(C::Skipped, O::named("spamTrainer", std::nullopt)),
                                 item(C::Skipped, O::named("spamClassifier", std::nullopt))}),
            (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(skipped_spam_models({}).empty());
}

}  // namespace
}  // namespace migrate::orchestrator::spam
