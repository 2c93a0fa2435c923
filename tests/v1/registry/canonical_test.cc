// Canonical records and the blob a record refers to.
#include <gtest/gtest.h>

#include "v1/registry/canonical.h"

namespace v1::registry::json {
namespace {

using platform::json::Json;

Record record(std::string kind, std::optional<std::uint64_t> id, const char* json) {
  return Record{std::move(kind), id, Json::parse(json)};
}

std::optional<std::array<std::uint8_t, 32>> blob_hash_of(const Record& r) { return object_blob_hash(r.kind, r.body); }

TEST(CanonicalTest, NameGetsThePrefixAndValueEveryField) {
  auto bare = canonicalize_object(record("AddressBook", 7, R"({"maxContacts": 3, "unknown": 1})"));
  auto prefixed = canonicalize_object(record("x:AddressBook", 7, R"({"unknown": 2, "maxContacts": 3})"));
  ASSERT_TRUE(bare);
  ASSERT_TRUE(prefixed);
  EXPECT_EQ(bare->kind, "x:AddressBook");
  EXPECT_EQ(bare->id, 7u);
  EXPECT_EQ(bare->body, prefixed->body);
  EXPECT_EQ(bare->body.size(), 8u);
  EXPECT_FALSE(bare->body.contains("unknown"));
  EXPECT_EQ(bare->body["maxContacts"], 3);
  auto no_id = canonicalize_object(record("AddressBook", std::nullopt, "{}"));
  ASSERT_TRUE(no_id);
  EXPECT_FALSE(no_id->id);
}

TEST(CanonicalTest, Failures) {
  auto unknown = canonicalize_object(record("x:Nothing", 5, "{}"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().error_class(), CanonicalError::Class::Fatal);
  EXPECT_EQ(unknown.error().message(), "unknown v1 registry object x:Nothing");
  for (const char* name : {"x:", "X:AddressBook", "x:x:AddressBook", "addressbook"}) {
    auto r = canonicalize_object(record(name, std::nullopt, "{}"));
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().message(), std::string("unknown v1 registry object ") + name);
  }
  auto bad = canonicalize_object(record("x:AcmeProvider", 5, R"({"memberTenantId": "B"})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().error_class(), CanonicalError::Class::Account);
  EXPECT_EQ(bad.error().message(), "invalid v1 data: x:AcmeProvider/5: not a valid v1 object: invalid JMAP ID");
  auto bad_no_id = canonicalize_object(record("AcmeProvider", std::nullopt, R"({"memberTenantId": ""})"));
  ASSERT_FALSE(bad_no_id);
  EXPECT_EQ(bad_no_id.error().message(), "invalid v1 data: AcmeProvider: not a valid v1 object: invalid JMAP ID");
}

TEST(CanonicalTest, BlobHashOnlyForKindsThatReferToBlobs) {
  EXPECT_FALSE(blob_hash_of(record("x:AddressBook", 1, "{}")));
  EXPECT_FALSE(blob_hash_of(record("Domain", 1, "5")));
  EXPECT_FALSE(blob_hash_of(record("x:x:ArchivedItem", 1, "{}")));
}

}  // namespace
}  // namespace v1::registry::json
