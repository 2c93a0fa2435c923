#include "migrate/settings_conversion/blob_objects.h"

#include <gtest/gtest.h>

#include "migrate/settings_conversion/record_blob.h"
#include "v016/registry/descriptor.h"
#include "v016/registry/object_type.h"
#include "v016/types/blob_id.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/object_type.h"
#include "v1/types/blob_id.h"

namespace {

using namespace migrate::settings_conversion;
using Json = platform::json::Json;
using Hash = std::array<uint8_t, 32>;

Hash hash_of(uint8_t b) {
  Hash h{};
  h.fill(b);
  return h;
}

// Whether the registry of the target version can read objects of a kind
// yet: until it can, a candidate's JSON form does not read.
bool v1_reads(std::string_view kind) {
  return v1::registry::desc::find_kind(*v1::registry::ObjectType::parse(kind)) != nullptr;
}
bool v016_reads(std::string_view kind) {
  return v016::registry::desc::find_kind(*v016::registry::ObjectType::parse(kind)) != nullptr;
}

std::string v1_blob_text(uint8_t b) {
  v1::types::BlobId id;
  id.hash = hash_of(b);
  return id.to_base32();
}

std::string v016_blob_text(uint8_t b) {
  v016::types::BlobId id;
  id.hash = hash_of(b);
  return id.to_base32();
}

std::vector<std::string> names(const std::vector<model::RegistryObject>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.kind + "/" + std::to_string(e.id.value_or(0)));
  return out;
}

TEST(BlobObjects, OnlyReadableArchivedItemsAndSpamSamplesReferToABlob) {
  const Json v1_sample = {{"from", "a@example.org"}, {"subject", "Hi"}, {"blobId", v1_blob_text(0x11)}};
  const Json v016_sample = {{"from", "a@example.org"}, {"subject", "Hi"}, {"blobId", v016_blob_text(0x22)}};
  struct Case {
    const char* name;
    Json value;
    bool reverse;
    std::optional<Hash> expected;  // when the kind reads in the target version
  };
  const std::vector<Case> cases = {
      {"x:SpamTrainingSample", v1_sample, false, hash_of(0x11)},
      {"SpamTrainingSample", v1_sample, false, hash_of(0x11)},
      {"x:SpamTrainingSample", v016_sample, true, hash_of(0x22)},
      // A form that does not read as the kind: not a blob object.
      {"x:SpamTrainingSample", Json("not an object"), false, std::nullopt},
      {"SpamTrainingSample", Json::array({1, 2, 3, 4, 5, 6, 7, 8}), true, std::nullopt},
      {"x:ArchivedItem", Json(42), false, std::nullopt},
      {"ArchivedItem", Json(nullptr), true, std::nullopt},
      // Other kinds never do, even with a blob id in their form; nor do
      // names in another letter case or with the prefix twice.
      {"x:Domain", v1_sample, false, std::nullopt},
      {"Domain", v016_sample, true, std::nullopt},
      {"x:spamTrainingSample", v1_sample, false, std::nullopt},
      {"x:x:SpamTrainingSample", v1_sample, false, std::nullopt},
      {"NoSuchKind", v1_sample, true, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string_view bare = c.name;
    if (bare.starts_with("x:")) bare.remove_prefix(2);
    const bool candidate = bare == "SpamTrainingSample" || bare == "ArchivedItem";
    const bool reads = candidate && (c.reverse ? v016_reads(bare) : v1_reads(bare));
    const auto expected = reads ? c.expected : std::nullopt;
    EXPECT_EQ(blob_reference(model::RegistryObject{c.name, 7, c.value}, c.reverse), expected)
        << c.name << " " << c.value.dump() << " reverse " << c.reverse;
  }
}

TEST(BlobObjects, SplitKeepsOrderInBothLists) {
  const Json sample = {{"from", "a@example.org"}, {"subject", "Hi"}, {"blobId", v1_blob_text(0x11)}};
  std::vector<model::RegistryObject> objects = {
      {"x:Domain", 1, Json::object()},
      {"x:SpamTrainingSample", 2, sample},
      {"x:SpamTrainingSample", 3, Json("unreadable")},
      {"x:SpamTag", 4, Json::object()},
      {"x:SpamTrainingSample", 5, sample},
  };
  auto [with_blob, others] = split_blob_objects(objects, false);
  if (v1_reads("SpamTrainingSample")) {
    EXPECT_EQ(names(with_blob), (std::vector<std::string>{"x:SpamTrainingSample/2", "x:SpamTrainingSample/5"}));
    EXPECT_EQ(names(others), (std::vector<std::string>{"x:Domain/1", "x:SpamTrainingSample/3", "x:SpamTag/4"}));
  } else {
    EXPECT_TRUE(with_blob.empty());
    EXPECT_EQ(names(others), (std::vector<std::string>{"x:Domain/1", "x:SpamTrainingSample/2", "x:SpamTrainingSample/3",
                                                       "x:SpamTag/4", "x:SpamTrainingSample/5"}));
  }
  EXPECT_EQ(others.front().body, Json::object());

  auto empty = split_blob_objects({}, true);
  EXPECT_TRUE(empty.first.empty());
  EXPECT_TRUE(empty.second.empty());
}

TEST(BlobObjects, V016RecordBlobOfOtherKindsOrMalformedFormsIsNone) {
  using migrate::settings_conversion::v016_record_blob;
  EXPECT_EQ(v016_record_blob({"Domain", 1, Json{{"blobId", v016_blob_text(1)}}}), std::nullopt);
  EXPECT_EQ(v016_record_blob({"ArchivedItem", 1, Json("{")}), std::nullopt);
  EXPECT_EQ(v016_record_blob({"x:", 1, Json::object()}), std::nullopt);
  EXPECT_EQ(v016_record_blob({"", std::nullopt, Json::object()}), std::nullopt);
}

}  // namespace
