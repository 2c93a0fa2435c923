// Blob id fields keep only the blob's hash in the stored form: a blob id read
// with its class and a section comes back from the store as the default blob
// id with that hash. The fixed byte cases are in archived_item.toml and
// spam_training_sample.toml.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v016/registry/engine.h"
#include "v016/registry/object.h"
#include "v016/registry/schema/archive.h"

namespace v016::registry {
namespace {

using platform::json::Json;

v016::types::BlobId blob_with_section() {
  v016::types::BlobId blob;
  blob.hash.fill(0xAB);
  blob.blob_class = v016::types::BlobClass::document(7, 2, 9);
  blob.section = v016::types::BlobSection{10, 20, 1};
  return blob;
}

TEST(BlobFieldTest, OnlyTheHashSurvivesTheStoredForm) {
  const auto blob = blob_with_section();
  for (const char* kind : {"ArchivedItem", "SpamTrainingSample"}) {
    SCOPED_TRACE(kind);
    Json json = Json::object({{"blobId", blob.to_base32()}});
    if (std::string_view(kind) == "ArchivedItem") json["@type"] = "FileNode";
    auto object = json::deserialize_object(*ObjectType::parse(kind), json, nullptr);
    ASSERT_TRUE(object) << object.error().text();
    // Read from JSON, the whole blob id is kept.
    const auto stored = object->encode();
    EXPECT_EQ(std::move(*object).to_value().to_json()["blobId"], blob.to_base32());
    auto back = pickle::decode_object(*ObjectType::parse(kind), stored);
    ASSERT_TRUE(back);
    v016::types::BlobId expected;
    expected.hash = blob.hash;
    EXPECT_EQ(std::move(*back).to_value().to_json()["blobId"], expected.to_base32());
  }
}

TEST(BlobFieldTest, TheDecodedBlobIdIsTheDefaultWithTheHash) {
  schema::SpamTrainingSample sample;
  sample.blobId = blob_with_section();
  const auto& type = *desc::find_type("SpamTrainingSample");
  pickle::Writer w;
  engine::encode(type, &sample, w);
  const auto bytes = w.take();
  pickle::Reader r(std::span<const std::uint8_t>(bytes), 0);
  schema::SpamTrainingSample back;
  ASSERT_TRUE(engine::decode(type, &back, r));
  v016::types::BlobId expected;
  expected.hash = sample.blobId.hash;
  EXPECT_EQ(back.blobId, expected);
}

}  // namespace
}  // namespace v016::registry
