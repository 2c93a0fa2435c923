#include "migrate/prepare/settings_mismatch.h"

#include <gtest/gtest.h>

namespace migrate::prepare {
namespace {

TEST(SettingsMismatchItem, NamesTheObjectWithoutExplanation) {
  const model::ReportItem item = settings_mismatch_item({"DkimSignature", 7}, "differs in field selector");
  EXPECT_EQ(item.severity, model::Severity::Verify);
  EXPECT_EQ(item.category, model::ReportCategory::Mismatch);
  EXPECT_EQ(item.object, model::ReportObject::named("DkimSignature", 7));
  EXPECT_EQ(item.message, "differs in field selector");
  EXPECT_FALSE(item.explanation);
  EXPECT_EQ(settings_mismatch_item({"SystemSettings", std::nullopt}, "m").object,
            model::ReportObject::named("SystemSettings", std::nullopt));
}

}  // namespace
}  // namespace migrate::prepare
