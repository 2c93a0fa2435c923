// Blob id fields beyond the case tables (archived_item.toml,
// spam_training_sample.toml): only the hash is stored, so a blob id with a
// class and section comes back from storage unset around its hash; and the
// largest date-time, which JSON cannot give, is an invalid value.
#include <gtest/gtest.h>

#include <limits>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/archived_item.h"
#include "v1/registry/schema/spam_training.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry {
namespace {

using platform::json::Json;

constexpr auto kLast = std::numeric_limits<std::int64_t>::max();

std::vector<std::string> findings_blob_field(const Object& o) {
  ValidationErrors errors;
  o.validate(errors);
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.to_string());
  return out;
}

// A blob id of hash 32 x 0x11 with account 7, class number 3 and a section.
std::string classed_blob_text() {
  v1::types::BlobId id;
  id.hash.fill(0x11);
  id.account_id = 7;
  id.blob_class.number = 3;
  id.section = v1::types::BlobSection{1, 2, 3};
  return id.to_base32();
}

TEST(BlobFieldTest, StoredBlobIdsKeepOnlyTheHash) {
  const ObjectType kind(schema::SpamTrainingSample::kKind);
  const Json in = {{"from", "a"}, {"subject", "s"}, {"blobId", classed_blob_text()}};
  auto read = json::deserialize_object(kind, in);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->serialize()["blobId"], classed_blob_text());

  auto back = pickle::decode_object(kind, read->encode());
  ASSERT_TRUE(back);
  types::BlobHash hash;
  hash.fill(0x11);
  const auto& sample = *static_cast<const schema::SpamTrainingSample*>(back->record());
  EXPECT_EQ(sample.blobId, types::blob_id_with_hash(hash));
  EXPECT_EQ(sample.blobId.account_id, 0xFFFFFFFFu);
  EXPECT_EQ(sample.blobId.blob_class.number, ~std::uint64_t{0});
  EXPECT_FALSE(sample.blobId.section);
  // The unset text, written from the decoded value, reads back unchanged.
  const auto text = back->serialize()["blobId"].get<std::string>();
  EXPECT_EQ(text, "eairceirceirceirceirceirceirceirceirceirceirceirceird333333q333333333333333qc");
  auto again = json::deserialize_object(kind, back->serialize());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->encode(), back->encode());
}

TEST(BlobFieldTest, TheLargestTimeIsInvalid) {
  const auto last = types::format_datetime(kLast);
  auto o = json::deserialize_object(ObjectType(schema::SpamTrainingSample::kKind),
                                    Json{{"from", "a"}, {"subject", "s"}});
  ASSERT_TRUE(o);
  auto& sample = *static_cast<schema::SpamTrainingSample*>(o->record());
  sample.blobId.hash.fill(1);
  sample.expiresAt = kLast;
  EXPECT_EQ(findings_blob_field(*o), std::vector<std::string>{"Invalid value '" + last + "' for property 'expiresAt'"});

  // A calendar event checks its start time after its title, then its own
  // times in field order; one below the largest passes.
  auto item = json::deserialize_object(ObjectType(schema::ArchivedItem::kKind),
                                       Json{{"@type", "CalendarEvent"}, {"title", "t"}, {"accountId", "a"}});
  ASSERT_TRUE(item);
  auto& event = static_cast<schema::ArchivedItem*>(item->record())->calendarEvent;
  event.blobId.hash.fill(1);
  event.startTime = kLast;
  event.archivedAt = kLast - 1;
  event.archivedUntil = kLast;
  EXPECT_EQ(findings_blob_field(*item), (std::vector<std::string>{"Invalid value '" + last + "' for property 'startTime'",
                                                       "Invalid value '" + last + "' for property 'archivedUntil'"}));
}

}  // namespace
}  // namespace v1::registry
