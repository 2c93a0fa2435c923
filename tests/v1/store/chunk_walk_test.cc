#include "v1/store/chunk_walk.h"

#include <gtest/gtest.h>

#include "error_helpers.h"

namespace v1::store {
namespace {

TEST(ChunkSelectors, SelectorsAndTheChangeIdInForce) {
  AssignedIds ids;
  ids.change_ids.push_back(ChangeIdEntry{7, 5, 41});  // collection 3 logs under change collection 5
  const ChangeIdRequest changed[] = {{7, 5}};
  BatchChunk chunk;
  chunk.changed = changed;
  ChunkSelectors s;
  EXPECT_TRUE(*s.select(OpAccountId{7}, chunk, ids));
  EXPECT_TRUE(*s.select(OpCollection{3}, chunk, ids));
  EXPECT_EQ(s.change_group, 5);
  EXPECT_EQ(ids.change_id, 41u);
  EXPECT_FALSE(*s.select(OpIndex{}, chunk, ids));

  ids.assign_range(0, 1, 90);
  EXPECT_TRUE(*s.select(OpDocumentId{DocumentRef::assigned(0)}, chunk, ids));
  EXPECT_EQ(s.document, 90u);
  EXPECT_TRUE(*s.select(OpDocumentId{DocumentRef::literal(12)}, chunk, ids));
  EXPECT_EQ(s.document, 12u);
  auto unassigned = s.select(OpDocumentId{DocumentRef::assigned(3)}, chunk, ids);
  ASSERT_FALSE(unassigned);
  EXPECT_EQ(testing::event_name(unassigned.error()), "store.unexpected-error");

  // A chunk with its own change id uses it whatever is selected.
  chunk.change_id = 99;
  EXPECT_TRUE(*s.select(OpAccountId{8}, chunk, ids));
  EXPECT_EQ(ids.change_id, 99u);
}

TEST(ChunkSelectors, LogEntryKeysAndValues) {
  AssignedIds ids;
  ids.change_ids.push_back(ChangeIdEntry{1, 0, 2});
  const LogEntry plain = log_entry(OpLog{0, 1, 0, Bytes{0xAB}}, 1, ids);  // collection 1 shares 0's change id
  EXPECT_EQ(plain.key, (Bytes{0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(plain.value, (Bytes{0xAB}));
  const LogEntry container = log_entry(OpLog{2, 4, 9, Bytes{}}, 1, ids);  // no change id drawn: 0
  EXPECT_EQ(container.key, (Bytes{0, 0, 0, 1, 0x84, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace v1::store
