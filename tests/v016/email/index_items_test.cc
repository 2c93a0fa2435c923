// The index item sequences of mail objects, from values and from their
// archives.
#include "v016/email/index_items.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v016/store/archive.h"

namespace v016::email {
namespace {

namespace idx = v016::common::storage::index;
using support::hex;
using v016::store::Bytes;

Bytes written_payload(const v016::store::Result<Bytes>& stored) {
  EXPECT_TRUE(stored.has_value());
  auto archive = v016::store::Archive::unpack(*stored);
  EXPECT_TRUE(archive.has_value());
  return archive->payload.to_bytes();
}

TEST(MailIndexItems, MessageDataStampsMailboxesOneAndTwo) {
  const struct {
    std::vector<std::pair<uint32_t, uint32_t>> mailboxes;
    bool stamped;
    std::vector<uint32_t> ids;
  } cases[] = {{{{5, 1}, {2, 1}}, true, {5, 2}}, {{{5, 1}, {7, 1}}, false, {5, 7}}, {{}, false, {}},
               {{{1, 1}, {1, 2}}, true, {1, 1}}};
  for (const auto& c : cases) {
    v016::store::MessageData d;
    d.mailboxes = c.mailboxes;
    d.thread_id = 9;
    d.size = 100;
    const auto items = message_data_index_items(d, 0x0102030405);
    const auto& stamp = std::get<idx::ValueEntry>(items[0]);
    EXPECT_EQ(Bytes(stamp.key.view().begin(), stamp.key.view().end()),
              c.stamped ? hex("00 00 00 01 02 03 04 05") : Bytes{});
    EXPECT_EQ(stamp.key.is_none(), !c.stamped);
    EXPECT_EQ(items[1], idx::IndexItem(idx::Quota{100}));
    EXPECT_EQ(items[2], idx::IndexItem(idx::LogItem{0, 9}));
    EXPECT_EQ(items[3], idx::IndexItem(idx::LogContainerProperty{1, {9}}));
    EXPECT_EQ(items[4], idx::IndexItem(idx::LogContainerProperty{0, c.ids}));
    // The archived twin yields the same items.
    EXPECT_EQ(message_data_index_items_archived(written_payload(v016::store::encode_message_data(d, 3)), 0x0102030405),
              items);
  }
}

TEST(MailIndexItems, SubmissionValueAndArchivedTwin) {
  v016::store::EmailSubmission s;
  s.identity_id = 1;
  s.email_id = 2;
  s.thread_id = 3;
  s.undo_status = 2;
  const auto items = email_submission_index_items(s, 0);
  const auto& value = std::get<idx::ValueEntry>(items[0]);
  EXPECT_EQ(Bytes(value.key.view().begin(), value.key.view().end()),
            hex("00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 00 63"));
  EXPECT_EQ(items[1], idx::IndexItem(idx::LogItem{6, std::nullopt}));
  s.number = 0x55;
  s.send_time = 0;
  EXPECT_EQ(email_submission_index_items_archived(written_payload(v016::store::encode_email_submission(s))),
            email_submission_index_items(s, 0));
}

TEST(MailIndexItems, SieveRenameChangesOnlyTheIndexItem) {
  v016::store::SieveScript a;
  a.name = "a script with a long name";
  a.blob_hash.fill(3);
  a.size = 77;
  v016::store::SieveScript b = a;
  b.name = "short";
  const auto x = sieve_script_index_items(a);
  const auto y = sieve_script_index_items(b);
  EXPECT_NE(x[0], y[0]);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(x[i], y[i]) << i;
  EXPECT_EQ(x[2], idx::IndexItem(idx::LogItem{7, std::nullopt}));
  for (const auto& s : {a, b}) {
    EXPECT_EQ(sieve_script_index_items_archived(written_payload(v016::store::encode_sieve_script(s))),
              sieve_script_index_items(s));
  }
}

TEST(MailIndexItems, MailboxFromItsArchive) {
  v016::store::Mailbox m;
  m.name = "Shared";
  m.acl = {{7, 0x11}, {9, 0x8101}};
  const auto items = mailbox_index_items_archived(written_payload(v016::store::encode_mailbox(m)));
  EXPECT_EQ(items[0], idx::IndexItem(idx::LogContainer{0}));
  EXPECT_EQ(items[1], idx::IndexItem(idx::Acl{{{7, 0x11}, {9, 0x8101}}}));
}

}  // namespace
}  // namespace v016::email
