// The spam model write into a version 1 target.
#include "target_v1/global/spam_model.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/target_v1.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/store/archive.h"
#include "v1/store/registry/keys.h"

namespace target_v1::global::spam {
namespace {

using v1::spam_filter::ClassifierModel;
using v1::spam_filter::TrainingState;

class SpamWrite : public ::testing::Test {
 protected:
  void open(bool start, bool file_system = false) {
    auto opened = TargetV1::open(test_support::sqlite_definition(dir_ / "target.db"), std::nullopt);
    ASSERT_TRUE(opened) << opened.error().to_string();
    target_ = *opened;
    if (file_system) {
      v1::registry::schema::BlobStore settings;
      settings.variant = v1::registry::schema::BlobStore::kFileSystem;
      settings.fileSystem.path = (dir_ / "blobs").string();
      v1::store::WriteBatch batch;
      batch.set(v1::store::registry::object_class(settings.kKind, v1::registry::ObjectType::kSingletonId),
                v1::registry::Object::from(settings).encode());
      ASSERT_TRUE(target_->store().commit(batch));
    }
    if (start) {
      auto started = target_->start_server_stage();
      ASSERT_TRUE(started) << started.error().to_string();
    }
  }
  model::Result<std::vector<model::ReportItem>> write(const std::vector<SpamBlobUpdate>& plan) {
    auto server = target_->stage_server();
    return write_spam_model(target_->store(), server ? &*server : nullptr, plan);
  }
  std::optional<v1::store::Bytes> blob(std::string_view key) {
    const auto server = target_->stage_server();
    auto read = server->core->storage.blob->get_blob(
        v1::store::ByteView(reinterpret_cast<const uint8_t*>(key.data()), key.size()), v1::store::BlobKeyRing());
    EXPECT_TRUE(read);
    return read ? *read : std::nullopt;
  }

  tw::testing::TempDir dir_;
  std::shared_ptr<TargetV1> target_;
};

TEST_F(SpamWrite, EmptyPlanTouchesNothing) {
  open(false);
  auto r = write({});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
  auto refused = write({{true, std::nullopt}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the v1 server stage has not been started");
}

TEST_F(SpamWrite, WritesAndRemovesInTheDataStore) {
  open(true);
  const ClassifierModel model{ClassifierModel::Kind::FtrlFh, {1, 2, 3}, {}, 4, 5};
  TrainingState state;
  state.optimizers.resize(1);
  auto r = write({{true, model}, {false, state}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_TRUE(r->empty());
  auto stored = blob(v1::spam_filter::kClassifierBlobKey);
  ASSERT_TRUE(stored);
  auto block = v1::store::Archive::unpack(*stored);
  ASSERT_TRUE(block);
  EXPECT_EQ(v1::spam_filter::read_classifier(block->payload), model);
  ASSERT_TRUE(blob(v1::spam_filter::kTrainerBlobKey));

  // A bad training state: the warning, and the key goes.
  state.optimizers.clear();
  r = write({{true, std::nullopt}, {false, state}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  EXPECT_TRUE((*r)[0].message.starts_with("cannot encode the v1 spam model, v1 retrains it: ")) << (*r)[0].message;
  EXPECT_EQ((*r)[0].object, model::ReportObject::named("spamTrainer", 0));
  EXPECT_EQ((*r)[0].explanation, model::Explanation::simple(model::Explanation::Kind::Missing));
  EXPECT_FALSE(blob(v1::spam_filter::kClassifierBlobKey));
  EXPECT_FALSE(blob(v1::spam_filter::kTrainerBlobKey));
}

TEST_F(SpamWrite, ExternalFileSystemStore) {
  open(true, true);
  auto r = write({{true, ClassifierModel{}}, {false, std::nullopt}});
  ASSERT_TRUE(r) << r.error().to_string();
  ASSERT_EQ(r->size(), 1u);  // no trainer key was there: nothing about it
  EXPECT_EQ((*r)[0].message,
            "the spamClassifier key in the external file system blob store was overwritten in the v1 format; v0.16 "
            "sharing this store cannot load it, and a rollback writes v0.16's model back only with "
            "--allow-shared-deletes");
  EXPECT_EQ((*r)[0].severity, model::Severity::Info);
  EXPECT_EQ((*r)[0].category, model::ReportCategory::Changed);
  r = write({{true, std::nullopt}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0].message,
            "the spamClassifier key in the external file system blob store was deleted; v0.16 and v1 sharing this "
            "store retrain it");
  EXPECT_FALSE(blob(v1::spam_filter::kClassifierBlobKey));
}

TEST(SpamLabels, ByVariant) {
  EXPECT_EQ(external_label(0), std::nullopt);
  EXPECT_EQ(external_label(1), "sharded");
  EXPECT_EQ(external_label(5), "FoundationDB");
  EXPECT_EQ(external_label(7), "MySQL");
}

}  // namespace
}  // namespace target_v1::global::spam
