// Reading the version 1 spam model blobs from a source.
#include "source_v1/spam_model.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace source_v1
