#include "v016/store/registry/index_entries.h"

#include <gtest/gtest.h>

#include "v016/store/error_helpers.h"

namespace v016::store::registry {
namespace {

using testing::hex;
using v016::registry::IndexKey;
using v016::registry::IndexValue;
using v016::registry::ObjectType;
using v016::registry::Property;

TEST(IndexEntriesTest, IndexEntryOperations) {
  const v016::registry::IndexKeys entries = {
      IndexKey::unique(Property(242), IndexValue::text("x"), IndexValue::integer(7), true),
      IndexKey::index(Property(3), IndexValue::small_integer(2)),
      IndexKey::reference(ObjectType(4), 9),
  };
  WriteBatch add;
  write_index_entries(add, 0, 5, entries, true);
  EXPECT_EQ(add.ops().size(), 4u);
  EXPECT_EQ(add.op_count(), 4u);
  EXPECT_EQ(add.byte_count(), (5u + 9) + 10 + (13u + 2) + 21);
  const auto& unique = std::get<Operation::Value>(add.ops()[1].v);
  EXPECT_EQ(ValueKey::serialize_key(unique.cls, 0, 0, 0), hex("FF FF 00 F2 78 00 00 00 00 00 00 00 07"));
  EXPECT_EQ(std::get<ValueChange::Set>(unique.change.v).value, hex("00 00 00 00 00 00 00 00 00 05"));
  EXPECT_EQ(std::get<Operation::AssertValue>(add.ops()[0].v).condition, AssertValue::none());

  WriteBatch remove;
  write_index_entries(remove, 0, 5, entries, false);
  EXPECT_EQ(remove.ops().size(), 3u);
  EXPECT_EQ(remove.op_count(), 3u);

  WriteBatch empty;
  write_index_entries(empty, 0, 5, {}, true);
  EXPECT_TRUE(empty.ops().empty());
  EXPECT_EQ(empty.op_count(), 0u);

  // A unique value is its first value's bytes followed by its second's.
  WriteBatch text_only;
  write_index_entries(text_only, 0, 5, {IndexKey::unique(Property(242), IndexValue::text("ab"), IndexValue::absent(), true)},
                      true);
  EXPECT_EQ(ValueKey::serialize_key(std::get<Operation::Value>(text_only.ops()[1].v).cls, 0, 0, 0),
            hex("FF FF 00 F2 61 62"));
  EXPECT_EQ(IndexValue::integer(1).to_bytes(), std::string("\0\0\0\0\0\0\0\1", 8));
}

}  // namespace
}  // namespace v016::store::registry
