// The e-mail message writer on a SQLite target with a started stage: the
// version 1 limits, missing blobs, server-added headers, the received-time
// clamp and the keywords-and-mailboxes rewrite.
#include <gtest/gtest.h>

#include "source_v016/records_mail.h"
#include "source_v1/change_log.h"
#include "target_v1/mail/write_message_blob.h"
#include "target_v1/writer_target.h"
#include "v1/email/message_data.h"
#include "v1/email/thread_name.h"

namespace target_v1 {
namespace {

using source_v016::records::Email;
using test_support::batch_of;
using test_support::kWriterAccount;
using test_support::WriterTarget;
using Kind = model::Explanation::Kind;
using mail::MessageBlobReader;
using mail::MessageBlobSource;
using mail::read_message_blob;

constexpr std::string_view kRawMessage =
    "From: jane@example.org\r\nTo: bob@example.org\r\nSubject: hello\r\nMessage-ID: <1@example.org>\r\n\r\nHi Bob\r\n";

model::BlobHash hash_of(uint8_t n) {
  model::BlobHash h{};
  h[0] = n;
  h[31] = n;
  return h;
}

Email email_record(uint32_t id, uint8_t blob) {
  Email e;
  e.document_id = id;
  e.blob_hash = hash_of(blob);
  e.mailboxes = {{1, 10}};
  e.received_at = 1700000000;
  e.thread_id = id;
  e.change_id = 5;
  return e;
}

model::KeptBlobs kept_messages(std::initializer_list<uint8_t> blobs) {
  std::vector<std::pair<model::BlobHash, model::Bytes>> pairs;
  for (uint8_t b : blobs) {
    pairs.emplace_back(hash_of(b), model::make_bytes(std::vector<uint8_t>(kRawMessage.begin(), kRawMessage.end())));
  }
  return model::KeptBlobs(std::move(pairs));
}

std::optional<v1::email::MessageData> stored_message(const WriterTarget& t, uint32_t id) {
  auto read = t.target->store().get_value<v1::email::MessageData>(
      v1::store::ValueKey{kWriterAccount, 0, id, v1::store::Property{50}},
      [](v1::store::ByteView, v1::store::ByteView value) { return v1::email::MessageData::deserialize(value); });
  EXPECT_TRUE(read) << read.error().to_string();
  return read ? *read : std::nullopt;
}

TEST(WriteEmails, LimitsKeepTheFirstMailboxesAndOneKeywordPerMeaning) {
  v1::registry::schema::Email settings;
  settings.maxMailboxesPerEmail = 1;
  settings.maxFlagLength = 5;
  WriterTarget t(settings);
  ASSERT_TRUE(t.target);
  Email e = email_record(1, 1);
  e.mailboxes = {{4, 40}, {5, 50}, {6, 60}};
  e.keywords = {"$seen", "\\Seen", "$SEEN", "$HasAttachment", "abcde", "abcdef"};
  auto items = t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, std::vector{e}),
                                       kept_messages({1}), 0);
  ASSERT_TRUE(items) << items.error().to_string();
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].message,
            "the message is in 3 mailboxes, v1 keeps the first 1 (raise Email.maxMailboxesPerEmail to keep all)");
  EXPECT_EQ((*items)[0].category, model::ReportCategory::Truncated);
  EXPECT_EQ((*items)[0].explanation, model::Explanation::with_number(Kind::Mailboxes, 1));
  EXPECT_EQ((*items)[1].message,
            "keyword abcdef is longer than 5 characters and was dropped (raise Email.maxFlagLength to keep it)");
  EXPECT_EQ((*items)[1].explanation, model::Explanation::with_text(Kind::Keyword, "abcdef"));
  EXPECT_EQ((*items)[1].object, model::ReportObject::document(model::Collection::Email, 1));

  auto stored = stored_message(t, 1);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->mailboxes.size(), 1u);
  EXPECT_EQ(stored->mailboxes[0], (v1::email::MailboxUid{4, 40}));
  EXPECT_EQ(stored->keywords, std::vector<std::string>{"abcde"});
  EXPECT_TRUE(stored->keyword_word & 1u) << "seen";
  EXPECT_TRUE(stored->keyword_word & (1u << 17)) << "no attachment, derived from the message";
  EXPECT_FALSE(stored->keyword_word & (1u << 15)) << "the source's hasattachment is dropped";
}

TEST(WriteEmails, KeywordsBeyondTheLimitAreCutAndExactlyTheLimitIsKept) {
  v1::registry::schema::Email settings;
  settings.maxFlagsPerEmail = 2;
  WriterTarget t(settings);
  ASSERT_TRUE(t.target);
  Email exact = email_record(1, 1);
  exact.keywords = {"$seen", "a", "$Seen"};
  Email over = email_record(2, 1);
  over.keywords = {"a", "b", "c"};
  auto items = t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, std::vector{exact, over}),
                                       kept_messages({1}), 0);
  ASSERT_TRUE(items) << items.error().to_string();
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ((*items)[0].message, "the message has 3 keywords, v1 keeps 2 (raise Email.maxFlagsPerEmail to keep all)");
  EXPECT_EQ((*items)[0].object, model::ReportObject::document(model::Collection::Email, 2));
  EXPECT_EQ((*items)[0].explanation, model::Explanation::with_number(Kind::Keywords, 2));
  auto stored = stored_message(t, 2);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->keywords, (std::vector<std::string>{"a", "b"}));
}

TEST(WriteEmails, AMissingBlobFailsItsMessageAlone) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  auto items = t.target->write_objects(
      kWriterAccount, batch_of(model::Collection::Email, std::vector{email_record(1, 9), email_record(2, 1)}),
      kept_messages({1}), 0);
  ASSERT_TRUE(items) << items.error().to_string();
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ((*items)[0].message,
            "message blob 0900000000000000000000000000000000000000000000000000000000000009 is missing");
  EXPECT_EQ((*items)[0].category, model::ReportCategory::Failed);
  EXPECT_EQ((*items)[0].severity, model::Severity::Error);
  EXPECT_FALSE((*items)[0].explanation);
  EXPECT_FALSE(stored_message(t, 1));
  EXPECT_TRUE(stored_message(t, 2));
}

TEST(WriteEmails, ReceivedTimesBeyond32BitsAreClamped) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  Email last = email_record(1, 1);
  last.received_at = 4294967295u;
  Email beyond = email_record(2, 1);
  beyond.received_at = 4294967296u;
  auto items = t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, std::vector{last, beyond}),
                                       kept_messages({1}), 0);
  ASSERT_TRUE(items) << items.error().to_string();
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ((*items)[0].message, "received time 4294967296 is beyond the v1 maximum and was clamped to 4294967295");
  EXPECT_EQ((*items)[0].category, model::ReportCategory::Clamped);
  EXPECT_EQ((*items)[0].explanation, model::Explanation::simple(Kind::ReceivedAt));
  for (uint32_t id : {1u, 2u}) {
    auto stored = stored_message(t, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->number, 4294967295u);
  }
}

TEST(WriteEmails, ServerAddedHeadersThatAreNoHeaderBlockAreDropped) {
  struct Case {
    const char* block;
    bool dropped;
  };
  const Case cases[] = {{"X-Spam: yes\n", false},   {"X-Spam: yes\nX-Rank: 3\n", false}, {" X-Spam: yes\n", true},
                        {"X-Spam: yes", true},      {"X-Spam yes\n", true},               {"\tX: y\n", true}};
  WriterTarget t;
  ASSERT_TRUE(t.target);
  std::vector<Email> emails;
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    Email e = email_record(i + 1, 1);
    const std::string_view block = cases[i].block;
    e.headers.assign(block.begin(), block.end());
    emails.push_back(e);
  }
  auto items = t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, emails), kept_messages({1}), 0);
  ASSERT_TRUE(items) << items.error().to_string();
  std::vector<uint32_t> reported;
  for (const auto& item : *items) {
    EXPECT_EQ(item.message, "server-added headers could not be parsed and were dropped");
    EXPECT_EQ(item.explanation, model::Explanation::simple(Kind::ExtraHeaders));
    reported.push_back(item.object.as_document()->id);
  }
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].dropped) expected.push_back(i + 1);
    EXPECT_TRUE(stored_message(t, i + 1)) << cases[i].block;
  }
  EXPECT_EQ(reported, expected);
}

TEST(WriteEmails, KeywordsAndMailboxesAreRewrittenOverAStoredMessage) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  Email e = email_record(1, 1);
  e.keywords = {"$seen", "old"};
  ASSERT_TRUE(t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, std::vector{e}),
                                      kept_messages({1}), 0));
  auto first = stored_message(t, 1);
  ASSERT_TRUE(first);

  // No blob is needed for a stored message; one that is not stored yet
  // (id 2) is written in full.
  e.keywords = {"$flagged", "new"};
  e.mailboxes = {{2, 20}};
  Email fresh = email_record(2, 1);
  auto items = t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, std::vector{e, fresh}),
                                       kept_messages({1}), 2);
  ASSERT_TRUE(items) << items.error().to_string();
  EXPECT_TRUE(items->empty());
  auto rewritten = stored_message(t, 1);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->keywords, std::vector<std::string>{"new"});
  EXPECT_EQ(rewritten->keyword_word, (1u << 2) | (first->keyword_word & (1u << 17))) << "flagged, attachment bit kept";
  ASSERT_EQ(rewritten->mailboxes.size(), 1u);
  EXPECT_EQ(rewritten->mailboxes[0], (v1::email::MailboxUid{2, 20}));
  EXPECT_EQ(rewritten->size, first->size);
  EXPECT_TRUE(stored_message(t, 2));

  // Written again in full over the stored copy, then deleted.
  ASSERT_TRUE(t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, std::vector{e}),
                                      kept_messages({1}), 1));
  ASSERT_TRUE(t.target->delete_objects(kWriterAccount, model::Collection::Email, {1, 3}));
  EXPECT_FALSE(stored_message(t, 1));
  EXPECT_TRUE(stored_message(t, 2));
  // The message's rows go with it: metadata, sort keys and thread row.
  const v1::store::ValueClass rows[] = {
      v1::store::AuxProperty{71}, v1::store::AuxProperty{72},
      v1::store::ValueIndex{90, v1::email::thread_name_hash("hello")}};
  for (const auto& cls : rows) {
    auto gone = t.target->store().exists(v1::store::ValueKey{kWriterAccount, 0, 1, cls});
    auto kept = t.target->store().exists(v1::store::ValueKey{kWriterAccount, 0, 2, cls});
    ASSERT_TRUE(gone && kept);
    EXPECT_FALSE(*gone);
    EXPECT_TRUE(*kept);
  }
}

// The account's change log comes from the source with the source's change
// ids: the writer's own commits leave no row in it, and a rewritten message
// carries the change id the source gave its change.
TEST(WriteEmails, RewrittenMessagesKeepTheSourceChangeIdAndWritesLogNoRows) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  Email e = email_record(1, 1);
  e.keywords = {"$seen"};
  ASSERT_TRUE(t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, std::vector{e}),
                                      kept_messages({1}), 0));
  auto first = stored_message(t, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->change_id, 5u);

  e.keywords = {"$flagged"};
  e.change_id = 9;
  auto items = t.target->write_objects(kWriterAccount, batch_of(model::Collection::Email, std::vector{e}),
                                       kept_messages({}), 2);
  ASSERT_TRUE(items) << items.error().to_string();
  auto rewritten = stored_message(t, 1);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->change_id, 9u);
  EXPECT_EQ(rewritten->keyword_word & (1u << 2), 1u << 2);

  for (const auto kind : {model::LogKind::Email, model::LogKind::Thread}) {
    auto rows = source_v1::read_change_rows(t.target->store(), kWriterAccount, kind, 0, UINT64_MAX, 100);
    ASSERT_TRUE(rows) << rows.error().to_string();
    EXPECT_TRUE(rows->empty()) << "kind " << static_cast<int>(kind);
  }
}

TEST(MessageBlobReader, KeptBlobsAreFoundByHashAndOthersReadFromTheStore) {
  const model::KeptBlobs one = kept_messages({3});
  const std::optional<v1::store::BlobStore> no_store;
  const v1::store::BlobKeyRing keys;
  MessageBlobSource source{one, no_store, keys};
  auto found = read_message_blob(hash_of(3), source);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->bytes().size(), kRawMessage.size());

  // Not kept: the store is asked, and without one that fails.
  auto not_kept = read_message_blob(hash_of(4), source);
  EXPECT_FALSE(not_kept);

  MessageBlobReader reader({hash_of(3), hash_of(3)}, source);
  EXPECT_TRUE(reader.next());
  EXPECT_TRUE(reader.next());
  EXPECT_FALSE(reader.next());
  MessageBlobReader empty({}, source);
  EXPECT_FALSE(empty.next());
}

}  // namespace
}  // namespace target_v1
