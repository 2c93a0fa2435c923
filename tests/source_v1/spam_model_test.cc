// Reading the version 1 spam model blobs from a source.
#include "source_v1/spam_model.h"

#include <gtest/gtest.h>

#include "source_v1/source_v1.h"
#include "v1/store/archive.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

using v1::spam_filter::ClassifierModel;
using v1::spam_filter::TrainingState;

class SpamModelRead : public test_support::V1Store {
 protected:
  void put(std::string_view key, std::vector<uint8_t> payload) {
    auto sealed = v1::store::Archive::seal(std::move(payload), 1 << 20);
    ASSERT_TRUE(sealed);
    v1::store::BlobStore blobs(store_);
    auto done = blobs.put_blob(v1::store::ByteView(reinterpret_cast<const uint8_t*>(key.data()), key.size()), *sealed,
                               v1::store::BlobCodecSettings{});
    ASSERT_TRUE(done) << done.error().to_string();
  }
  model::Result<std::vector<SpamModelPart>> read() {
    return read_spam_model(v1::store::BlobStore(store_), v1::store::BlobKeyRing());
  }
};

TEST_F(SpamModelRead, NothingStored) {
  auto parts = read();
  ASSERT_TRUE(parts) << parts.error().to_string();
  EXPECT_TRUE(parts->empty());
}

TEST_F(SpamModelRead, OnlyTheClassifier) {
  const ClassifierModel model{ClassifierModel::Kind::FtrlFh, {7, 8}, {}, 1, 2};
  put(v1::spam_filter::kClassifierBlobKey, *v1::spam_filter::archive_classifier(model));
  auto parts = read();
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 1u);
  EXPECT_EQ(std::get<ClassifierModel>((*parts)[0]), model);
}

TEST_F(SpamModelRead, UndecodableBlobsBecomeItemsInBlobOrder) {
  put(v1::spam_filter::kClassifierBlobKey, std::vector<uint8_t>(28, 0));
  TrainingState state;
  state.optimizers.resize(1);
  put(v1::spam_filter::kTrainerBlobKey, *v1::spam_filter::archive_training_state(state));
  auto parts = read();
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ(std::get<TrainingState>((*parts)[0]), state);
  const auto& item = std::get<model::ReportItem>((*parts)[1]);
  EXPECT_TRUE(item.message.starts_with("undecodable v1 spam model: ")) << item.message;
  EXPECT_NE(item.message.find("Archive size mismatch, expected 29 bytes but got 28 bytes."), std::string::npos)
      << item.message;
  EXPECT_EQ(item.object, model::ReportObject::named("spamClassifier", 0));
  EXPECT_EQ(item.category, model::ReportCategory::Skipped);
  EXPECT_EQ(item.severity, model::Severity::Warning);
}

TEST_F(SpamModelRead, PageThroughTheSource) {
  const ClassifierModel model{ClassifierModel::Kind::FtrlCcfh, {7}, {8, 9}, 1, 2};
  put(v1::spam_filter::kClassifierBlobKey, *v1::spam_filter::archive_classifier(model));
  put(v1::spam_filter::kTrainerBlobKey, std::vector<uint8_t>(45, 0xFF));
  SourceV1 source(store_, v1::store::BlobStore(store_), v1::store::BlobKeyRing());
  auto page = source.global_data(model::GlobalGroup::SpamModel, model::GlobalCursorBytes{1, 2}, 0);
  ASSERT_TRUE(page) << page.error().to_string();
  const auto& records = std::get<std::vector<model::SpamModel>>(page->records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], to_model(model));
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_NE(page->items[0].message.find("Archive access failed"), std::string::npos) << page->items[0].message;
  EXPECT_EQ(page->items[0].object, model::ReportObject::named("spamTrainer", 0));
  EXPECT_FALSE(page->next);
  EXPECT_FALSE(source.global_data(model::GlobalGroup::Queue, std::nullopt, 10));
}

TEST(SpamModelForm, TrainingStateNumbers) {
  TrainingState s;
  s.tag = 0;
  s.optimizers.resize(1);
  s.value64 = 5;
  s.scalars[0] = 6;
  s.scalars[8] = 7;
  const auto m = to_model(s);
  EXPECT_EQ(std::get<model::SpamTrainingData>(m.value).numbers, (std::array<uint64_t, 3>{5, 6, 7}));
}

}  // namespace
}  // namespace source_v1
