#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/store/share_notification.h"
#include "v1/store/value_key.h"
#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

using support::hex;

ShareNotificationRecord sample_record() {
  ShareNotificationRecord r;
  r.owner_account = 0x01020304;
  r.document = DocumentRef::literal(0x0A0B0C0D);
  r.collection = 8;
  r.changed_by = 0xFFFFFFFF;
  r.rights_before = 3;
  r.rights_after = 0x0102030405060708;
  return r;
}

TEST(ShareNotificationRecord, FixedBytes) {
  EXPECT_EQ(sample_record().encode(), hex("01020304 0A0B0C0D 08 FFFFFFFF 0000000000000003 0102030405060708"));
  ShareNotificationRecord none;
  none.name = {'a'};
  EXPECT_EQ(none.encode(), hex("00000000 00000000 0F 00000000 0000000000000000 0000000000000000 61"));
  ShareNotificationRecord assigned = sample_record();
  assigned.document = DocumentRef::assigned(2);
  EXPECT_EQ(assigned.encode(), hex("01020304 00000000 08 FFFFFFFF 0000000000000003 0102030405060708"));
}

TEST(ShareNotificationRecord, RoundTrip) {
  ShareNotificationRecord r = sample_record();
  r.name = {'x', 'y'};
  EXPECT_EQ(ShareNotificationRecord::decode(r.encode()), r);
  EXPECT_EQ(ShareNotificationRecord::decode(ByteView(r.encode()).first(28)), std::nullopt);
}

TEST(ShareNotifications, MarksKeepTheLatestChangeIdPerGrantee) {
  WriteBatch batch;
  batch.with_account_id(1).with_collection(8).with_document(5);
  batch.push_share_notification(100, 7, sample_record());
  batch.push_share_notification(101, 9, sample_record());
  batch.push_share_notification(102, 7, sample_record());
  using Mark = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(batch.share_notification_marks(), (std::vector<Mark>{{7, 102}, {9, 101}}));

  const auto& op = std::get<OpValue>(batch.ops().back());
  EXPECT_EQ(op.value_class, ValueClass(ShareNotification{7, 102}));
  Bytes key;
  ValueKey::serialize(op.value_class, key, 1, 8, 5, true);
  EXPECT_EQ(key, hex("6C 00000007 09 0000000000000066"));
  EXPECT_EQ(std::get<OpSet>(op.op).bytes, sample_record().encode());
  EXPECT_EQ(batch.op_count(), 3u);
  EXPECT_EQ(batch.bytes(), 3 * (29 + 13u));
}

TEST(ShareNotifications, AssignedDocumentIsWrittenAtCommit) {
  WriteBatch batch;
  batch.with_account_id(1).with_collection(8);
  ShareNotificationRecord record = sample_record();
  record.document = DocumentRef::assigned(batch.with_new_documents());
  batch.push_share_notification(100, 7, record);

  const auto& op = std::get<OpValue>(batch.ops().back());
  const auto& patched = std::get<OpSetPatched>(op.op);
  AssignedIds ids;
  ids.assign_range(0, 1, 0x11223344);
  Bytes bytes = patched.bytes;
  ids.resolve_placeholders(patched.patches, bytes);
  EXPECT_EQ(bytes, hex("01020304 11223344 08 FFFFFFFF 0000000000000003 0102030405060708"));
}

TEST(AccessGrants, SetAndClearAreCountedAsTheirFixedSizes) {
  WriteBatch batch;
  batch.with_account_id(1).with_collection(8).with_document(5);
  batch.set_grant(9, 0x0102030405060708);
  EXPECT_EQ(batch.bytes(), 20u);
  batch.clear_grant(9);
  EXPECT_EQ(batch.bytes(), 32u);
  EXPECT_EQ(batch.op_count(), 2u);
  const auto& set = std::get<OpValue>(batch.ops()[batch.ops().size() - 2]);
  EXPECT_EQ(set.value_class, ValueClass(AccessGrant{9}));
  EXPECT_EQ(std::get<OpSet>(set.op).bytes, hex("0102030405060708"));
  batch.count(5, 2);
  EXPECT_EQ(batch.bytes(), 37u);
  EXPECT_EQ(batch.op_count(), 4u);
}

}  // namespace
}  // namespace v1::store
