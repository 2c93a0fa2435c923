#include "v1/types/metadata/metadata_entries.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace v1::types::metadata {
namespace {

using support::hex;

TEST(MetadataEntries, FixedBytes) {
  MetadataEntries empty;
  EXPECT_EQ(empty.serialize(), hex("01 00 00"));

  MetadataEntries color;
  EXPECT_TRUE(color.insert(MetadataKey::dead_property("color", std::nullopt), hex("03 00 00 00")));
  EXPECT_EQ(color.serialize(), hex("01 02 01 2A 00 63 6F 6C 6F 72 03 00 00 00"));

  MetadataEntries mixed;
  mixed.insert(MetadataKey::number(65535), hex("01"));
  mixed.insert(MetadataKey::named_bytes("b"), hex("01 FF"));
  mixed.insert(MetadataKey::named("a"), hex("41"));
  mixed.insert(MetadataKey::dead_property("x", std::string("DAV:")), hex("03 00 00 00"));
  mixed.insert(MetadataKey::dead_property("y", std::string("urn:x")), hex("03 00 00 00"));
  EXPECT_EQ(mixed.serialize(), hex("01 07 05"
                                   "08 61 41"                         // Named "a"
                                   "F9 FF 1F 01"                      // Id 65535
                                   "0A 01 78 03 00 00 00"             // DeadProperty x in DAV:
                                   "0A FF 05 75726E3A78 79 03000000"  // y in urn:x, inline
                                   "0B 62 01 FF"));                   // NamedBytes "b"
}

TEST(MetadataEntries, KeyOrder) {
  using K = MetadataKey;
  const K ordered[] = {
      K::named("a"),
      K::named("b"),
      K::number(1),
      K::number(300),
      K::dead_property("zzz", std::nullopt),
      K::dead_property("a", std::string("DAV:")),
      K::dead_property("b", std::string("DAV:")),
      K::dead_property("a", std::string("urn:ietf:params:xml:ns:caldav")),
      K::named_bytes("a"),
  };
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_LT(K::cmp(ordered[i], ordered[i + 1]), 0) << i;
    EXPECT_GT(K::cmp(ordered[i + 1], ordered[i]), 0) << i;
  }
  EXPECT_LT(K::cmp(K::named("\x7F"), K::named("\xC3\xA9")), 0);  // unsigned bytes
}

TEST(MetadataEntries, InsertReplaceAndRemove) {
  MetadataEntries e;
  auto key = MetadataKey::dead_property("p", std::nullopt);
  EXPECT_TRUE(e.insert(key, hex("03 00 00 00")));
  e.clear_changed();
  EXPECT_FALSE(e.insert(key, hex("03 00 00 00")));
  EXPECT_FALSE(e.changed());
  EXPECT_TRUE(e.insert(key, hex("04 00 00 00 00")));
  EXPECT_TRUE(e.changed());
  EXPECT_EQ(e.size(), 1u);
  EXPECT_EQ(e.remove(key), hex("04 00 00 00 00"));
  EXPECT_FALSE(e.remove(key));
  EXPECT_EQ(e.serialize(), hex("01 00 00"));
}

TEST(MetadataEntries, TheTreeFormSerializesLikeTheVector) {
  MetadataEntries e;
  for (uint16_t i = 0; i < 256; ++i) e.insert(MetadataKey::number(static_cast<uint16_t>(1000 - i)), hex("01"));
  EXPECT_FALSE(e.is_tree());
  MetadataEntries copy = e;
  e.insert(MetadataKey::number(5), hex("01"));
  EXPECT_TRUE(e.is_tree());
  EXPECT_EQ(e.size(), 257u);
  // The same entries kept in the vector form (inserted in another order).
  copy.remove(MetadataKey::number(745));
  copy.insert(MetadataKey::number(5), hex("01"));
  copy.insert(MetadataKey::number(745), hex("01"));
  ASSERT_TRUE(copy.is_tree());
  EXPECT_EQ(e.serialize(), copy.serialize());
  EXPECT_EQ(e.remove(MetadataKey::number(5)), hex("01"));
  EXPECT_TRUE(e.is_tree());
}

}  // namespace
}  // namespace v1::types::metadata
