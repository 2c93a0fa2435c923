#include "v1/email/message_data.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/store/error_helpers.h"

namespace v1::email {
namespace {

using support::hex;
using v1::store::AssignedIds;
using v1::store::Bytes;
using v1::store::testing::event_name;
using v1::store::testing::text_of;

AssignedIds with_change_id(uint64_t change_id, std::vector<uint32_t> ids = {}) {
  AssignedIds a;
  a.ids = std::move(ids);
  a.change_ids.push_back({1, 0, change_id});
  a.change_id = change_id;
  return a;
}

TEST(MessageData, FixedBytesBothWays) {
  MessageDataValue v;
  v.change_id = 0x0102030405060708;
  v.data.thread_id = 5;
  v.data.size = 300;
  v.data.number = 1;
  v.data.signed_number = -1;
  v.data.keyword_word = 0x00020005;
  auto out = v.serialize_at_commit(AssignedIds{});
  ASSERT_TRUE(out);
  const Bytes expected = hex("00 05 AC02 01 01 00020005 0102030405060708");
  EXPECT_EQ(out->bytes, expected);
  auto back = MessageData::deserialize(expected);
  ASSERT_TRUE(back);
  MessageData want = v.data;
  want.change_id = 0x0102030405060708;
  EXPECT_EQ(*back, want);

  v.data.signed_number = 1;
  v.data.keywords = {"project", "x"};
  v.data.mailboxes = {{3, 7}};
  out = v.serialize_at_commit(AssignedIds{});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->bytes, hex("01 03 07 05 AC02 01 02 00020005 07 70726F6A656374 01 78 0102030405060708"));
}

TEST(MessageData, MailboxesStayInlineUpToTwo) {
  MessageDataValue v;
  v.change_id = 1;
  v.data.mailboxes = {{1, 10}, {2, 20}};
  auto two = MessageData::deserialize(v.serialize_at_commit({})->bytes);
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->mailboxes.is_inline());
  v.data.mailboxes.push_back({3, 30});
  auto three = MessageData::deserialize(v.serialize_at_commit({})->bytes);
  ASSERT_TRUE(three);
  EXPECT_FALSE(three->mailboxes.is_inline());
  EXPECT_EQ(three->mailboxes, v.data.mailboxes);
}

TEST(MessageData, IdsAssignedAtCommit) {
  MessageDataValue v;
  v.data.mailboxes = {{4, 0}, {5, 0}, {6, 9}};
  v.first_uid_index = 2;
  v.uid_count = 1;
  v.thread_id_from_batch = true;
  v.thread_id_index = 0;
  auto out = v.serialize_at_commit(with_change_id(77, {100, 101, 102, 103}));
  ASSERT_TRUE(out);
  auto back = MessageData::deserialize(out->bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->mailboxes, (MailboxList{{4, 102}, {5, 0}, {6, 9}}));
  EXPECT_EQ(back->thread_id, 100u);
  EXPECT_EQ(back->change_id, 77u);
}

TEST(MessageData, CommitWithoutChangeIdFails) {
  MessageDataValue v;
  auto out = v.serialize_at_commit(AssignedIds{});
  ASSERT_FALSE(out);
  EXPECT_EQ(event_name(out.error()), "store.unexpected-error");
  EXPECT_EQ(text_of(out.error(), trc::Key::Reason), "No change id was allocated for this message");
}

TEST(MessageData, MalformedValuesAreCorrupt) {
  const Bytes good = hex("01 03 07 05 AC02 01 02 00020005 07 70726F6A656374 0102030405060708");
  ASSERT_TRUE(MessageData::deserialize(good));
  Bytes seven(good.begin(), good.end() - 1);
  Bytes nine = good;
  nine.push_back(0);
  const Bytes bad_utf8 = hex("00 05 AC02 01 01 00020005 01 FF 0102030405060708");
  const Bytes long_uid = hex("01 03 8080808080 00 05 AC02 01 01 00020005 0102030405060708");
  const Bytes huge_count = hex("FFFFFFFF0F 00 00 00 00 00000000 0000000000000000");
  for (const Bytes& b : {seven, nine, bad_utf8, long_uid, huge_count, Bytes{}}) {
    auto r = MessageData::deserialize(b);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.data-corruption");
    EXPECT_EQ(v1::store::testing::bytes_of(r.error(), trc::Key::Value), b);
  }
}

TEST(MessageData, SizeHintAndBatchAccounting) {
  MessageDataValue v;
  v.data.keywords = {"keyword", "custom"};
  v.data.mailboxes = {{1, 1}, {2, 2}, {3, 3}};
  EXPECT_EQ(v.size_hint(), 111u);
  v1::store::WriteBatch batch;
  batch.with_account_id(1).with_collection(0).with_document(2);
  const std::size_t bytes = batch.bytes(), ops = batch.op_count();
  set_commit_value(batch, v);
  EXPECT_EQ(batch.bytes() - bytes, 111u + 10u);
  EXPECT_EQ(batch.op_count() - ops, 1u);
  const auto& op = std::get<v1::store::OpValue>(batch.ops().back());
  EXPECT_EQ(op.value_class, v1::store::ValueClass(v1::store::Property{50}));
  const auto& deferred = std::get<v1::store::OpSetAtCommit>(op.op);
  auto out = deferred.value->serialize_at_commit(with_change_id(9));
  ASSERT_TRUE(out);
  EXPECT_EQ(MessageData::deserialize(out->bytes)->change_id, 9u);
}

}  // namespace
}  // namespace v1::email
