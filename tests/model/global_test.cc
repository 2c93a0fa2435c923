// The groups of global data and their record lists.
#include "model/global.h"

#include <gtest/gtest.h>

namespace model {
namespace {

TEST(GlobalGroups, NamesAndRecordLists) {
  const std::pair<GlobalGroup, std::string_view> names[] = {
      {GlobalGroup::Queue, "queue"},         {GlobalGroup::Reports, "reports"},
      {GlobalGroup::Tasks, "tasks"},         {GlobalGroup::SpamModel, "spam_model"},
      {GlobalGroup::Telemetry, "telemetry"},
  };
  for (const auto& [group, name] : names) {
    EXPECT_EQ(global_group_name(group), name);
    const GlobalRecords empty = empty_records(group);
    EXPECT_EQ(group_of(empty), group) << name;
    EXPECT_EQ(record_count(empty), 0u);
  }
  GlobalPage page{std::vector<TelemetryRecord>{{platform::json::Json::object(), 3, TelemetryRecord::METRIC}}, {}, {}, {}};
  EXPECT_EQ(page.group(), GlobalGroup::Telemetry);
  EXPECT_EQ(record_count(page.records), 1u);
}

TEST(SpamModels, KindsKeysAndPlanEntries) {
  EXPECT_EQ(spam_kind_object_name(SpamKind::Classifier), "spamClassifier");
  EXPECT_EQ(spam_kind_object_name(SpamKind::Trainer), "spamTrainer");
  EXPECT_EQ(spam_kind_blob_key(SpamKind::Classifier), "TARNWICK_SPAM_CLASSIFIER_MODEL.lz4");
  EXPECT_EQ(spam_kind_blob_key(SpamKind::Trainer), "TARNWICK_SPAM_TRAIN_DATA.lz4");
  const SpamModel trainer{SpamTrainingData{}};
  EXPECT_EQ(trainer.kind(), SpamKind::Trainer);
  EXPECT_EQ((SpamModelUpdate{SpamModelUpdate::Write{trainer}}).kind(), SpamKind::Trainer);
  EXPECT_EQ((SpamModelUpdate{SpamModelUpdate::Absent{SpamKind::Classifier}}).kind(), SpamKind::Classifier);
  // Numbers compare as their bits: a NaN weight read back equals itself.
  const SpamModel a{SpamClassifierModel{SpamFtrlCcfh{{0x7FC00000}, {}, 0x7FC00000, 1}}};
  EXPECT_EQ(a, a);
  EXPECT_NE(a, (SpamModel{SpamClassifierModel{SpamFtrlCcfh{{0x7FC00001}, {}, 0x7FC00000, 1}}}));
}

}  // namespace
}  // namespace model
