#include "v1/registry/index/index_entry.h"

#include <gtest/gtest.h>

namespace v1::registry {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes key_bytes(const IndexValue& v) {
  Bytes out;
  v.append_key_bytes(out);
  return out;
}

TEST(IndexValue, KeyBytes) {
  EXPECT_EQ(key_bytes(IndexValue::text("ab")), (Bytes{'a', 'b'}));
  EXPECT_EQ(key_bytes(IndexValue::bytes(std::string("\x0A\x00", 2))), (Bytes{0x0A, 0x00}));
  EXPECT_EQ(key_bytes(IndexValue::u64(0x0102)), (Bytes{0, 0, 0, 0, 0, 0, 1, 2}));
  EXPECT_EQ(key_bytes(IndexValue::u32(7)), (Bytes{0, 0, 0, 7}));
  EXPECT_EQ(key_bytes(IndexValue::u16(1)), (Bytes{0, 1}));
  EXPECT_EQ(key_bytes(IndexValue::none()), Bytes{});
}

TEST(IndexValue, EqualityIgnoresOwnership) {
  std::string held = "name";
  EXPECT_EQ(IndexValue::text(held), IndexValue::owned_text("name"));
  EXPECT_EQ(IndexValue::text(held).hash(), IndexValue::owned_text("name").hash());
  EXPECT_NE(IndexValue::text(held), IndexValue::bytes("name"));
  EXPECT_NE(IndexValue::u64(1), IndexValue::u32(1));
}

TEST(IndexKeySet, EqualEntriesAreKeptOnce) {
  const Property email(282);
  IndexKeySet set;
  // An account and a mailing list with the same name on the same domain give
  // the same global primary key.
  set.insert(IndexEntry::primary_key(email, IndexValue::text("info"), IndexValue::u32(5), true));
  set.insert(IndexEntry::primary_key(email, IndexValue::owned_text("info"), IndexValue::u32(5), true));
  EXPECT_EQ(set.size(), 1u);
  set.insert(IndexEntry::primary_key(email, IndexValue::text("info"), IndexValue::u32(5), false));
  set.insert(IndexEntry::foreign_key(ObjectType(0), 9, IndexValue::u16(1)));
  set.insert(IndexEntry::foreign_key(ObjectType(0), 9));
  set.insert(IndexEntry::foreign_key(ObjectType(0), 9));
  EXPECT_EQ(set.size(), 4u);
}

}  // namespace
}  // namespace v1::registry

namespace v1::registry {
namespace {

TEST(IndexKeySet, TenantEntries) {
  IndexKeySet set;
  add_tenant_entries(set, std::nullopt);
  EXPECT_TRUE(set.empty());
  add_tenant_entries(set, 7);
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.contains(IndexEntry::foreign_key(ObjectType(111), 7)));
  EXPECT_TRUE(set.contains(IndexEntry::indexed(Property(21), IndexValue::u64(7))));
}

}  // namespace
}  // namespace v1::registry
