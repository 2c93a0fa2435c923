// Suites that run over every kind that has a schema: stored-form round
// trips, truncation, and the JSON form of the generic value read back.
#include <gtest/gtest.h>

#include <random>

#include "sample.h"
#include "v016/registry/object.h"

namespace v016::registry {
namespace {

// The default object, and a filled object per variant of a union kind.
std::vector<Object> samples(const desc::KindDesc& kind) {
  return testing::sample_objects<Object>(kind, [](ObjectType k) { return *Object::make(k); }, testing::fill_sample);
}

TEST(EveryKindTest, SomeKindsAreRegistered) { EXPECT_GE(desc::registered_kinds().size(), 3u); }

TEST(EveryKindTest, EncodeDecodeEncodeGivesIdenticalBytes) {
  for (const auto* kind : desc::registered_kinds()) {
    for (const auto& object : samples(*kind)) {
      const auto bytes = object.encode();
      ASSERT_FALSE(bytes.empty());
      EXPECT_EQ(bytes[0], kind->kind.revision()) << kind->kind.as_str();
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

// The JSON form of the generic value reads back into an object with the
// same generic value (sets and maps come back in key order).
TEST(EveryKindTest, GenericValueReadsBackAsTheSameObject) {
  for (const auto* kind : desc::registered_kinds()) {
    for (auto object : samples(*kind)) {
      auto json = std::move(object).to_value().to_json();
      ASSERT_TRUE(json.is_object());
      EXPECT_FALSE(json.contains("id"));
      auto back = json::deserialize_object(kind->kind, json);
      ASSERT_TRUE(back) << kind->kind.as_str() << ": " << back.error().text();
      EXPECT_EQ(std::move(*back).to_value().to_json(), json) << kind->kind.as_str();
    }
  }
}

// Damaged records: every single-byte change of a filled record, and random
// bytes, either decode to an object that encodes and decodes back to itself,
// or are corrupt; nothing else happens.
TEST(EveryKindTest, DamagedRecordsDecodeCleanlyOrNotAtAll) {
  std::mt19937 rng(16);
  for (const auto* kind : desc::registered_kinds()) {
    auto check = [&](std::span<const std::uint8_t> bytes) {
      auto o = pickle::decode_object(kind->kind, bytes);
      if (!o) return;
      auto again = pickle::decode_object(kind->kind, o->encode());
      ASSERT_TRUE(again) << kind->kind.as_str();
      EXPECT_EQ(*again, *o) << kind->kind.as_str();
    };
    for (const auto& object : samples(*kind)) {
      auto bytes = object.encode();
      for (std::size_t i = 1; i < bytes.size(); ++i) {
        auto damaged = bytes;
        damaged[i] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        check(damaged);
      }
    }
    for (int n = 0; n < 300; ++n) {
      std::vector<std::uint8_t> noise(rng() % 64);
      for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
      if (!noise.empty()) noise[0] &= 0x7F;
      check(noise);
    }
  }
}

TEST(EveryKindTest, KindWithoutSchemaAnswersNotImplemented) {
  for (std::uint16_t id = 0; id < ObjectType::count(); ++id) {
    auto kind = ObjectType::from_id(id);
    if (!kind || desc::find_kind(*kind)) continue;
    auto decoded = pickle::decode_object(*kind, std::vector<std::uint8_t>{0});
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), DecodeError::KindNotImplemented);
    auto read = json::deserialize_object(*kind, platform::json::Json::object());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text(), "kind not implemented: " + std::string(kind->as_str()));
    EXPECT_FALSE(Object::make(*kind));
  }
}

}  // namespace
}  // namespace v016::registry
