// Suites that run over every kind that has a schema: stored-form round
// trips, truncation, the JSON form read back, and the answer for a kind
// without a schema.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "sample.h"
#include "v1/registry/object.h"

namespace v1::registry {
namespace {

// The default object and a filled one (per variant of a union kind).
std::vector<Object> samples(const desc::KindDesc& kind) {
  return support::sample_objects<Object>(kind, [](ObjectType k) { return *Object::make(k); },
                                                         testing::fill_sample);
}

// A set read from JSON holds its elements in the JSON form's member order
// (bytes), not in the order they were added. Such an object differs from
// the original only in set order: the same JSON form, the same stored form
// once re-read, and a second trip gives it back exactly.
void expect_same_through_json(const Object& read, const Object& original, ObjectType kind) {
  if (read == original) return;
  EXPECT_EQ(read.serialize(), original.serialize()) << kind.as_str();
  auto again = json::deserialize_object(kind, read.serialize());
  ASSERT_TRUE(again) << kind.as_str() << ": " << again.error().text();
  EXPECT_EQ(*again, read) << kind.as_str();
  if (!kind.has_flag(ObjectType::NOT_STORED)) {
    auto stored = pickle::decode_object(kind, read.encode());
    ASSERT_TRUE(stored) << kind.as_str();
    EXPECT_EQ(*stored, read) << kind.as_str();
  }
}

TEST(EveryKindTest, SomeKindsAreRegistered) { EXPECT_GE(desc::registered_kinds().size(), 2u); }

TEST(EveryKindTest, DefaultObjectRoundTrips) {
  for (const auto* kind : desc::registered_kinds()) {
    const Object object = *Object::make(kind->kind);
    auto back = pickle::decode_object(kind->kind, object.encode());
    if (kind->kind.has_flag(ObjectType::NOT_STORED)) {
      // Kept only in the local registry file: no stored record is accepted.
      ASSERT_FALSE(back) << kind->kind.as_str();
      EXPECT_EQ(back.error(), DecodeError::Corrupt);
    } else {
      ASSERT_TRUE(back) << kind->kind.as_str();
      EXPECT_EQ(*back, object) << kind->kind.as_str();
    }
    auto read = json::deserialize_object(kind->kind, object.serialize());
    ASSERT_TRUE(read) << kind->kind.as_str() << ": " << read.error().text();
    expect_same_through_json(*read, object, kind->kind);
  }
}

TEST(EveryKindTest, EncodeDecodeEncodeGivesIdenticalBytes) {
  for (const auto* kind : desc::registered_kinds()) {
    if (kind->kind.has_flag(ObjectType::NOT_STORED)) continue;  // no stored form
    for (const auto& object : samples(*kind)) {
      const auto bytes = object.encode();
      ASSERT_FALSE(bytes.empty());
      EXPECT_EQ(bytes[0], 0) << kind->kind.as_str();
      auto back = pickle::decode_object(kind->kind, bytes);
      ASSERT_TRUE(back) << kind->kind.as_str();
      EXPECT_EQ(*back, object) << kind->kind.as_str();
      EXPECT_EQ(back->encode(), bytes) << kind->kind.as_str();
    }
  }
}

TEST(EveryKindTest, EveryTruncatedPrefixIsCorrupt) {
  for (const auto* kind : desc::registered_kinds()) {
    for (const auto& object : samples(*kind)) {
      const auto bytes = object.encode();
      for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto back = pickle::decode_object(kind->kind, std::span(bytes).first(n));
        ASSERT_FALSE(back) << kind->kind.as_str() << " prefix " << n;
        EXPECT_EQ(back.error(), DecodeError::Corrupt);
      }
    }
  }
}

TEST(EveryKindTest, JsonFormReadsBackAsTheSameObject) {
  for (const auto* kind : desc::registered_kinds()) {
    for (const auto& object : samples(*kind)) {
      const auto json = object.serialize();
      ASSERT_TRUE(json.is_object());
      EXPECT_FALSE(json.contains("id"));
      auto back = json::deserialize_object(kind->kind, json);
      ASSERT_TRUE(back) << kind->kind.as_str() << ": " << back.error().text();
      expect_same_through_json(*back, object, kind->kind);
      EXPECT_EQ(back->serialize(), json);
    }
  }
}

TEST(EveryKindTest, KindWithoutSchemaIsAClearError) {
  // Every named kind has a schema; the reserved number 40 has none.
  const ObjectType kind(40);
  ASSERT_EQ(desc::find_kind(kind), nullptr);
  EXPECT_FALSE(Object::make(kind));
  const std::vector<std::uint8_t> bytes{0x00, 0x06, 0x00, 0x01, 0x01};
  auto decoded = pickle::decode_object(kind, bytes);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), DecodeError::KindNotImplemented);
  auto read = json::deserialize_object(kind, platform::json::Json::object());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), "kind not implemented: " + std::string(kind.as_str()));
}

}  // namespace
}  // namespace v1::registry

namespace v1::registry {
namespace {

TEST(ReadByKindTest, TheRequestedKindOnlyAndTheReadersOwnError) {
  const auto value = platform::json::Json::parse(R"({"maxContacts": 3, "description": "x"})");
  auto book = json::deserialize_object(ObjectType(5), value);
  auto acme = json::deserialize_object(ObjectType(3), value);
  ASSERT_TRUE(book);
  ASSERT_TRUE(acme);
  EXPECT_EQ(book->object_type(), ObjectType(5));
  EXPECT_EQ(acme->object_type(), ObjectType(3));
  // The same value read twice gives equal, independent objects.
  auto again = json::deserialize_object(ObjectType(5), value);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *book);
  EXPECT_NE(again->record(), book->record());
  // A number where the kind's form is an object: the kind reader's error.
  auto wrong = json::deserialize_object(ObjectType(3), platform::json::Json(5));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().text(), "invalid type: integer `5`, expected struct AcmeProvider");
  auto union_kind = json::deserialize_object(ObjectType(0), platform::json::Json(5));
  ASSERT_FALSE(union_kind);
  EXPECT_EQ(union_kind.error().text(), "invalid type: integer `5`, expected internally tagged enum Account");
}

}  // namespace
}  // namespace v1::registry
