#include "v1/common/storage/share_revoke_task.h"

#include <gtest/gtest.h>

#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "v1/registry/pickle/reader.h"

namespace v1::common::storage {
namespace {

using support::hex;

v1::store::Bytes encoded(const ShareRevokeCleanupTask& task) {
  v1::store::Bytes out;
  task.encode(out);
  return out;
}

TEST(ShareRevokeCleanupTask, StoredBytes) {
  // Calendar of account 4, document 300, pending, created 1700000000 and due
  // 600 seconds later.
  const ShareRevokeCleanupTask task(4, 300, SharedObjectType::Calendar, 1700000000, 1700000600);
  EXPECT_EQ(encoded(task), hex("00 1F 6E 00 09 01 03 09 B2 04 01 4A 00 05 01"
                               "00 F1 53 65 00 00 00 00 58 F3 53 65 00 00 00 00"));
  EXPECT_EQ(task.kind(), 15);
  EXPECT_EQ(task.schedule().form, 0);
  EXPECT_EQ(task.schedule().due, 1700000600u);
}

TEST(ShareRevokeCleanupTask, ReadsBackThroughTheRegistryCodec) {
  const ShareRevokeCleanupTask task(0xFFFFFFFF, 0, SharedObjectType::FileNode, 0, 0xFFFFFFFFFFFFFFFF);
  const v1::store::Bytes bytes = encoded(task);
  ASSERT_EQ(bytes[0], 0x00);
  v1::registry::pickle::Reader r(std::span<const std::uint8_t>(bytes).subspan(1), 0);
  EXPECT_EQ(r.read_index(20), 15);
  auto body = r.enter_body();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->field_count, 4u);
  EXPECT_EQ(r.read_index(4), 3);
  EXPECT_EQ(r.read_varint(), 0xFFFFFFFFu);
  EXPECT_EQ(r.read_varint(), 0u);
  EXPECT_EQ(r.read_index(4), 0);  // pending
  auto status = r.enter_body();
  ASSERT_TRUE(status);
  EXPECT_EQ(r.read_u64_le(), 0u);
  EXPECT_EQ(r.read_u64_le(), 0xFFFFFFFFFFFFFFFFu);
  r.leave_body(*status);
  r.leave_body(*body);
  EXPECT_EQ(r.position(), bytes.size() - 1);
}

TEST(ShareRevokeCleanupTask, IdsShareAFiveMinuteBucket) {
  // Owner 1, document 5, calendar (collection 8), second 600: bucket 2.
  const std::uint64_t expected =
      0xC000000000000000ull | platform::hash::xxh3_64(hex("00000001 00000005 08000000 00000002"));
  EXPECT_EQ(share_revoke_task_id(1, SharedObjectType::Calendar, 5, 600), expected);
  EXPECT_EQ(share_revoke_task_id(1, SharedObjectType::Calendar, 5, 899), expected);
  EXPECT_NE(share_revoke_task_id(1, SharedObjectType::Calendar, 5, 900), expected);
  EXPECT_NE(share_revoke_task_id(1, SharedObjectType::Mailbox, 5, 600), expected);
  EXPECT_NE(share_revoke_task_id(1, SharedObjectType::Calendar, 6, 600), expected);
}

}  // namespace
}  // namespace v1::common::storage
