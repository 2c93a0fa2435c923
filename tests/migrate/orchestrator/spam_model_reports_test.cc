#include <gtest/gtest.h>

#include "migrate/orchestrator/spam_model_reports.h"

namespace migrate::orchestrator::spam {
namespace {

model::ReportItem item_spam_model_reports(model::ReportCategory category, model::ReportObject object) {
  model::ReportItem i;
  i.message = "m";
  i.category = category;
  i.object = std::move(object);
  return i;
}

TEST(SkippedSpamModels, OnlySkippedNamedModelParts) {
  using C = model::ReportCategory;
  using O = model::ReportObject;
  EXPECT_EQ(skipped_spam_models({item_spam_model_reports(C::Skipped, O::named("spamTrainer", std::nullopt)),
                                 item_spam_model_reports(C::Failed, O::named("spamClassifier", std::nullopt))}),
            (std::vector<bool>{true}));
  EXPECT_EQ(skipped_spam_models({item_spam_model_reports(C::Skipped, O::named("spamClassifier", 4)), item_spam_model_reports(C::Skipped, O::none()),
                                 item_spam_model_reports(C::Skipped, O::named("SpamTrainer", std::nullopt)),
                                 item_spam_model_reports(C::Skipped, O::named("spamTrainer", std::nullopt)),
                                 item_spam_model_reports(C::Skipped, O::named("spamClassifier", std::nullopt))}),
            (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(skipped_spam_models({}).empty());
}

}  // namespace
}  // namespace migrate::orchestrator::spam
