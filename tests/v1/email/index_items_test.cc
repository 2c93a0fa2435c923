#include "v1/email/index_items.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "v1/email/archived_values.h"
#include "v1/email/message_data.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/error_helpers.h"
#include "v1/store/store.h"
#include "v1/store/write_batch.h"

namespace v1::email {
namespace {

namespace s = v1::store;
namespace st = v1::common::storage;
using support::concat;
using support::hex;
using support::text_bytes;

std::array<uint8_t, 16> name_hash(std::string_view text) { return platform::hash::xxh3_128(text).canonical(); }

TEST(MailboxNameItem, LowersAsciiOnlyAndKeysByTheNameAlone) {
  struct Case {
    std::string name;
    uint32_t parent_id;
    std::string value_hex;  // the parent prefix
    std::string lowered;
  } cases[] = {
      {"Inbox", 0, "FFFFFFFF", "inbox"},
      {"\xC3\x84rger Box", 5, "00000004", "\xC3\x84rger box"},  // the two-byte letter passes unchanged
      {"", 1, "00000000", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mailbox_name_item(c.name, c.parent_id),
              IndexItem(st::item::RawValue{concat(hex(c.value_hex), text_bytes(c.lowered)),
                                           s::ValueIndex{1, name_hash(c.lowered)}}))
        << c.name;
  }
  // Equal names under different parents share the key, not the value.
  auto a = std::get<st::item::RawValue>(mailbox_name_item("Work", 3));
  auto b = std::get<st::item::RawValue>(mailbox_name_item("WORK", 4));
  EXPECT_EQ(a.value_class, b.value_class);
  EXPECT_NE(a.bytes, b.bytes);
}

// Every row of one subspace of a store.
std::map<s::Bytes, s::Bytes> rows(const s::Store& store, uint8_t subspace) {
  std::map<s::Bytes, s::Bytes> out;
  s::IterateParams p;
  p.subspace = subspace;
  p.begin = {0x00};
  p.end = s::Bytes(64, 0xFF);
  auto scanned = store.iterate(p, [&](s::ByteView k, s::ByteView v) -> s::Result<bool> {
    out.emplace(s::Bytes(k.begin(), k.end()), s::Bytes(v.begin(), v.end()));
    return true;
  });
  EXPECT_TRUE(scanned);
  return out;
}

TEST(MailboxIndexItems, InsertedAndRemovedFromTheStoredArchive) {
  MailboxValue m;
  m.name = "Inbox";
  m.access = {{7, 0x3}};
  auto archive = archive_value(m);
  ASSERT_TRUE(archive);
  auto view = ArchivedMailbox::view(*archive);
  ASSERT_TRUE(view);
  s::Store store(s::EphemeralStore::create());
  for (bool insert : {true, false}) {
    s::WriteBatch batch;
    batch.with_account_id(1).with_collection(1).with_document(5);
    for (auto& item : mailbox_index_items(*view))
      st::IndexBuilder::apply_item(batch, std::move(item), st::kNobody, std::nullopt, insert);
    auto committed = store.commit(batch);
    ASSERT_TRUE(committed) << committed.error().to_string();
    const auto names = rows(store, 'v');
    const auto grants = rows(store, 'a');
    if (insert) {
      // The name row: account 1, collection 1, field 1, 16-byte form, the
      // hash of "inbox", the inverted document id; the parent prefix and name.
      ASSERT_EQ(names.size(), 1u);
      const auto hash = name_hash("inbox");
      EXPECT_EQ(names.begin()->first,
                concat(concat(hex("00000001 01 01 01"), s::Bytes(hash.begin(), hash.end())), hex("FFFFFFFA")));
      EXPECT_EQ(names.begin()->second, concat(hex("FFFFFFFF"), text_bytes("inbox")));
      ASSERT_EQ(grants.size(), 1u);
      EXPECT_EQ(grants.begin()->second, hex("0000000000000003"));
    } else {
      EXPECT_TRUE(names.empty());
      EXPECT_TRUE(grants.empty());
    }
  }
}

TEST(MailboxIndexItems, FromArchivesWithInlineAndOutOfLineNames) {
  MailboxValue m;
  m.name = "Projects 2026";  // out of line
  m.parent_id = 7;
  m.list = {1, 2};
  m.access = {{3, 0x10}, {9, 0xFF00000000}};
  auto archive = archive_value(m);
  ASSERT_TRUE(archive);
  auto view = ArchivedMailbox::view(*archive);
  ASSERT_TRUE(view);
  EXPECT_EQ(mailbox_index_items(*view),
            (std::vector<IndexItem>{st::item::LogContainer{0},
                                    st::item::Acl{{st::Grant{0x10, 3}, st::Grant{0xFF00000000, 9}}},
                                    mailbox_name_item("Projects 2026", 7)}));

  m.name = "Inbox";
  m.access.clear();
  archive = archive_value(m);
  ASSERT_TRUE(archive);
  view = ArchivedMailbox::view(*archive);
  ASSERT_TRUE(view);
  EXPECT_EQ(mailbox_index_items(*view), (std::vector<IndexItem>{st::item::LogContainer{0}, st::item::Acl{},
                                                                mailbox_name_item("Inbox", 7)}));
}

// A submission root written out by hand: ids 1, 2, 3 at 0, 4 and 8; time
// 0x0102030405060708 at 12; the number's flag at 20 and value at 21; the undo
// status at 29; the sender and the two slots after it.
s::Bytes submission_root(bool has_number, uint8_t status) {
  s::Bytes root = hex("01000000 02000000 03000000 0807060504030201");
  root.push_back(has_number ? 1 : 0);
  auto number = hex("2A00000000000000");
  root.insert(root.end(), number.begin(), number.end());
  root.push_back(status);
  root.resize(kSubmissionRoot, 0);
  return root;
}

TEST(SubmissionIndexItems, ValueOfTwentyOneBytesKeyedByTheTime) {
  struct Case {
    bool has_number;
    uint8_t status;
    std::string value_hex;
  } cases[] = {
      {true, 0, "00000001 00000002 00000003 000000000000002A 70"},   // "p"
      {false, 1, "00000001 00000002 00000003 0000000000000000 66"},  // "f", no number
      {true, 2, "00000001 00000002 00000003 000000000000002A 63"},   // "c"
  };
  for (const auto& c : cases) {
    const s::Bytes root = submission_root(c.has_number, c.status);
    auto view = ArchivedSubmission::view(root);
    ASSERT_TRUE(view);
    EXPECT_EQ(submission_index_items(*view),
              (std::vector<IndexItem>{
                  st::item::Value{st::IndexValue::bytes(hex(c.value_hex)), s::ValueIndex{49, 0x0102030405060708u}},
                  st::item::LogItem{6, std::nullopt}, st::item::Counter{2}}))
        << c.value_hex;
  }

  // The writer's root has the same offsets.
  SubmissionValue v;
  v.ids = {1, 2, 3};
  v.time = 0x0102030405060708;
  v.number = 42;
  v.undo_status = 2;
  v.sender.email = "sender@example.com";
  auto archive = archive_value(v);
  ASSERT_TRUE(archive);
  auto view = ArchivedSubmission::view(*archive);
  ASSERT_TRUE(view);
  EXPECT_EQ(submission_index_items(*view)[0],
            IndexItem(st::item::Value{st::IndexValue::bytes(hex(cases[2].value_hex)),
                                      s::ValueIndex{49, 0x0102030405060708u}}));
}

TEST(SieveScriptIndexItems, NameBlobLogAndQuota) {
  SieveScriptValue v;
  v.name = "vacation-reply";
  v.blob_hash.fill(0xAB);
  v.size = 0;
  auto archive = archive_value(v);
  ASSERT_TRUE(archive);
  auto view = ArchivedSieveScript::view(*archive);
  ASSERT_TRUE(view);
  EXPECT_EQ(sieve_script_index_items(*view),
            (std::vector<IndexItem>{st::item::Index{13, st::IndexValue::bytes(text_bytes("vacation-reply"))},
                                    st::item::Blob{0, v.blob_hash}, st::item::LogItem{7, std::nullopt},
                                    st::item::Quota{0}}));
  v.name = "short";
  v.size = 1234;
  archive = archive_value(v);
  ASSERT_TRUE(archive);
  view = ArchivedSieveScript::view(*archive);
  ASSERT_TRUE(view);
  auto items = sieve_script_index_items(*view);
  EXPECT_EQ(items[0], IndexItem(st::item::Index{13, st::IndexValue::bytes(text_bytes("short"))}));
  EXPECT_EQ(items[1], IndexItem(st::item::Blob{1234, v.blob_hash}));
  EXPECT_EQ(items[3], IndexItem(st::item::Quota{1234}));
}

TEST(ArchivedViews, RefuseRootsTheyCannotRead) {
  auto mailbox = ArchivedMailbox::view(s::Bytes(kMailboxRoot - 1, 0));
  ASSERT_FALSE(mailbox);
  EXPECT_EQ(v1::store::testing::text_of(mailbox.error(), v1::trc::Key::Details), "Archive size mismatch, expected 39 bytes but got 38 bytes.");

  MailboxValue m;
  m.name = "Out of line name";
  m.access = {{3, 1}};
  auto archive = archive_value(m);
  ASSERT_TRUE(archive);
  s::Bytes bad_name = *archive;
  bad_name[bad_name.size() - kMailboxRoot + 4] = 0x40;  // the name's offset points past the end
  EXPECT_FALSE(ArchivedMailbox::view(bad_name));
  s::Bytes bad_access = *archive;
  bad_access[bad_access.size() - kMailboxRoot + 33] = 0x10;  // 16 access entries, past the end
  EXPECT_FALSE(ArchivedMailbox::view(bad_access));

  EXPECT_FALSE(ArchivedSubmission::view(submission_root(false, 3)));
  EXPECT_FALSE(ArchivedSubmission::view(s::Bytes(kSubmissionRoot - 1, 0)));
  EXPECT_FALSE(ArchivedSieveScript::view(s::Bytes(kSieveScriptRoot - 1, 0)));
}

TEST(MessageDataIndexItems, SixItemsWithTheSpecialMailboxTimeOnlyForMailboxesOneAndTwo) {
  MessageData d;
  d.mailboxes = {{0, 5}, {2, 6}, {7, 8}};
  d.size = 4096;
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  auto items = d.index_items(0, 12);
  const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  ASSERT_EQ(items.size(), 6u);
  const auto& special = std::get<st::item::Value>(items[0]);
  EXPECT_EQ(special.value_class, s::ValueClass(s::Property{91}));
  const s::Bytes time = special.value.to_bytes();
  ASSERT_EQ(time.size(), 8u);
  int64_t seconds = 0;
  for (uint8_t b : time) seconds = seconds << 8 | b;
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  using L = s::DocumentRef;
  EXPECT_EQ(std::vector<IndexItem>(items.begin() + 1, items.end()),
            (std::vector<IndexItem>{st::item::Quota{4096}, st::item::Counter{0}, st::item::LogItem{0, L::literal(12)},
                                    st::item::LogContainerProperty{1, {L::literal(12)}},
                                    st::item::LogContainerProperty{0, {L::literal(0), L::literal(2), L::literal(7)}}}));

  struct Case {
    std::vector<uint32_t> mailboxes;
    bool special;
  } cases[] = {{{}, false}, {{0}, false}, {{3, 1}, true}, {{0, 2}, true}};
  for (const auto& c : cases) {
    MessageData m;
    for (uint32_t id : c.mailboxes) m.mailboxes.push_back({id, 0});
    EXPECT_EQ(std::get<st::item::Value>(m.index_items(0, 1)[0]).value.is_none(), !c.special) << c.mailboxes.size();
  }
  // The number says how the thread id is read: known, assigned slot, none.
  EXPECT_EQ(std::get<st::item::LogItem>(d.index_items(1, 3)[3]).prefix, L::assigned(3));
  EXPECT_EQ(std::get<st::item::LogItem>(d.index_items(2, 3)[3]).prefix, std::nullopt);
}

}  // namespace
}  // namespace v1::email
