// The global writer's JSON size estimate and its deferred spam model row.
#include "target_v1/global/global_records.h"

#include <gtest/gtest.h>

#include "platform/json/json.h"

namespace target_v1::global {
namespace {

TEST(GlobalRecords, JsonSizeEstimate) {
  const std::pair<const char*, uint64_t> cases[] = {
      {R"({"a":"abc","b":[1,true]})", 1 + 3 + 1 + 8 + 8},
      {"null", 8},
      {"false", 8},
      {"-2.5", 8},
      {R"("")", 0},
      {R"("h\u00e9")", 3},
      {"[]", 0},
      {"{}", 0},
      {R"({"outer":{"in":[null,"xy"]}})", 5 + 2 + 8 + 2},
  };
  for (const auto& [text, size] : cases) EXPECT_EQ(json_size(platform::json::Json::parse(text)), size) << text;
}

TEST(GlobalRecords, SpamModelRow) {
  const model::ReportItem row = spam_model_issue("spamClassifier");
  EXPECT_EQ(row.message, "the spam model is written only by the final step, after verification passes");
  EXPECT_EQ(row.object, model::ReportObject::named("spamClassifier", 0));
  EXPECT_EQ(row.category, model::ReportCategory::Skipped);
  EXPECT_EQ(row.severity, model::Severity::Warning);
}

}  // namespace
}  // namespace target_v1::global
