#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/store.h"
#include "v1/email/message/metadata.h"
#include "v1/email/message/sort_key.h"
#include "v1/email/metadata_row.h"
#include "v1/email/mime.h"
#include "v1/email/thread_name.h"

namespace v1::email::message {
namespace {

namespace s = v1::store;

mime::ParsedMessage parse(std::string_view headers, std::string_view body = "body\r\n") {
  return mime::parse_message(std::string(headers) + "\r\n" + std::string(body));
}

std::array<uint8_t, 16> hash(std::string_view text) { return platform::hash::xxh3_128(text).canonical(); }

TEST(AddressSortKey, Rules) {
  struct Case {
    std::optional<std::string> name, address;
    std::string key;
  } cases[] = {
      {"  Jane   van  Dam ", "jane@example.com", "JANE VAN DAM JANE@EXAMPLE.COM"},
      {std::nullopt, "bob@example.org", "BOB@EXAMPLE.ORG"},
      {"Stra\xC3\x9F" "e", std::nullopt, "STRASSE"},
      {std::string(38, 'a') + " b", std::nullopt, std::string(38, 'A') + " B"},
      {std::string(39, 'a') + " b", std::nullopt, std::string(39, 'A') + " "},
      {std::string(38, 'a') + "\xE2\x82\xAC", std::nullopt, std::string(38, 'A')},
      {std::string(50, 'x'), std::nullopt, std::string(40, 'X')},
  };
  for (const auto& c : cases) EXPECT_EQ(address_sort_key(c.name, c.address), c.key) << c.name.value_or("-");
}

TEST(DerivedHeaders, ThreadNameDateAndIdentifiers) {
  auto m = parse(
      "Subject: Re: Earlier\r\n"
      "Date: Thu, 1 Jan 2015 00:00:00 +0000\r\n"
      "Date: not a date\r\n"
      "Message-ID: <a>\r\n"
      "In-Reply-To: <a>\r\n"
      "References: <a> <b>\r\n"
      "Subject: Re:\r\n");
  auto d = derive_headers(m);
  EXPECT_EQ(d.thread_name, "Earlier");
  EXPECT_FALSE(d.sent_at);
  std::vector<std::array<uint8_t, 16>> expected = {hash("a"), hash("b")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(d.id_hashes, expected);
  EXPECT_EQ(sort_key_row(m), std::string("\0\0\0", 3));  // the last Subject alone gives the key

  auto dated = derive_headers(parse("Date: Thu, 1 Jan 2015 00:00:00 -0130\r\n"));
  EXPECT_EQ(dated.sent_at, 1420070400 + 5400);
  EXPECT_EQ(sent_delta(int64_t{4102444800}, 1000), 2147483647);
  EXPECT_EQ(sent_delta(int64_t{0}, 4294967295u), -2147483648);
  EXPECT_EQ(sent_delta(std::nullopt, 5), 0);
  std::string long_subject = "Subject: " + std::string(70000, 'x') + "\r\n";
  EXPECT_EQ(derive_headers(parse(long_subject)).thread_name.size(), 65534u);
}

const s::OpValue& value_op(const s::WriteBatch& b, std::size_t i) { return std::get<s::OpValue>(b.ops()[i]); }

TEST(MessageImport, RowsInOrder) {
  auto parsed = parse("Subject: Hello\r\nFrom: Ann <ann@x.org>\r\nTo: bob@y.org\r\nMessage-ID: <m1@x>\r\n");
  MessageImport in;
  in.keywords = {v1::types::Keyword::parse("$seen"), v1::types::Keyword::parse("$flagged"),
                 v1::types::Keyword::parse("Project")};
  in.tenant = 3;
  in.mailboxes = {{1, 10}};
  in.message = &parsed;
  in.prefix = "X-P: 1\r\n";
  in.change_id = 77;
  in.received_at = 5'000'000'000;
  in.blob_hash[0] = 0xBB;
  in.account_id = 4;
  in.document_id = 9;
  in.thread_id = 12;
  s::WriteBatch batch;
  ASSERT_TRUE(metadata::build(batch, in));
  const auto& ops = batch.ops();
  ASSERT_EQ(ops.size(), 12u);
  EXPECT_EQ(std::get<s::OpAccountId>(ops[0]).account_id, 4u);
  EXPECT_EQ(std::get<s::OpCollection>(ops[1]).collection, 0);
  EXPECT_EQ(std::get<s::OpDocumentId>(ops[2]).document, s::DocumentRef::literal(9));
  EXPECT_EQ(value_op(batch, 3).value_class, s::ValueClass(s::BlobLink{in.blob_hash, s::BlobLink::Target::Document, 0}));
  EXPECT_EQ(std::get<s::OpSet>(value_op(batch, 3).op).bytes, support::hex("52"));  // the raw message: 82 bytes
  // Filed in mailbox 1: the index items start with the special-mailbox time.
  EXPECT_EQ(value_op(batch, 4).value_class, s::ValueClass(s::Property{91}));
  const auto& data = std::get<s::OpSetAtCommit>(value_op(batch, 5).op);
  auto bytes = data.value->serialize_at_commit({});
  ASSERT_TRUE(bytes);
  auto decoded = MessageData::deserialize(bytes->bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->keyword_word, 0x00020005u);
  EXPECT_EQ(decoded->keywords, std::vector<std::string>{"project"});
  EXPECT_EQ(decoded->number, 4294967295u);
  EXPECT_EQ(decoded->change_id, 77u);
  EXPECT_EQ(value_op(batch, 6).value_class, s::ValueClass(s::AuxProperty{72}));
  EXPECT_EQ(std::get<s::OpSet>(value_op(batch, 6).op).bytes,
            support::text_bytes(std::string("\x0C\x09\x05", 3) + "ANNANN@X.ORGBOB@Y.ORGHELLO"));
  EXPECT_EQ(value_op(batch, 7).value_class, s::ValueClass(s::AuxProperty{71}));
  auto row = MetadataRow::unarchive(std::get<s::OpSet>(value_op(batch, 7).op).bytes);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->check_archived()->blob_hash()[0], 0xBB);
  EXPECT_EQ(value_op(batch, 8).value_class, s::ValueClass(s::ValueIndex{90, thread_name_hash("Hello")}));
  s::Bytes thread = support::hex("0000000C");
  auto id = hash("m1@x");
  thread.insert(thread.end(), id.begin(), id.end());
  EXPECT_EQ(std::get<s::OpSet>(value_op(batch, 8).op).bytes, thread);
  EXPECT_EQ(value_op(batch, 9).value_class, s::ValueClass(s::SearchClass{s::SearchMarkerA{s::SearchIndex::Email, 4}}));
  const auto& entry = std::get<s::SearchDocument>(*value_op(batch, 10).value_class.get_if<s::SearchClass>());
  EXPECT_EQ(entry.account_id, 4u);
  EXPECT_EQ(entry.document_id, std::nullopt);  // the current document
  EXPECT_EQ(std::get<s::OpSet>(value_op(batch, 10).op).bytes, s::Bytes{1});
  EXPECT_TRUE(batch.search_index_changes);
  EXPECT_EQ(value_op(batch, 11).value_class, s::ValueClass(s::BlobLink{in.blob_hash, s::BlobLink::Target::None, 0}));
}

TEST(MessageImport, TwoMessagesShareTheSelectorsAndNoBlobCommit) {
  auto parsed = parse("From: a@b\r\n");
  MessageImport in;
  in.message = &parsed;
  in.account_id = 4;
  in.commit_blob = false;
  s::WriteBatch batch;
  in.document_id = 1;
  ASSERT_TRUE(metadata::build(batch, in));
  const std::size_t first = batch.ops().size();
  in.document_id = 2;
  ASSERT_TRUE(metadata::build(batch, in));
  // No account or collection selector and no queue marker the second time.
  EXPECT_EQ(batch.ops().size() - first, first - 3);
  std::vector<uint64_t> queue_ids;
  for (const auto& op : batch.ops()) {
    const auto* v = std::get_if<s::OpValue>(&op);
    const auto* search = v ? v->value_class.get_if<s::SearchClass>() : nullptr;
    if (const auto* d = search ? std::get_if<s::SearchDocument>(search) : nullptr) queue_ids.push_back(d->number);
  }
  ASSERT_EQ(queue_ids.size(), 2u);
  EXPECT_NE(queue_ids[0], queue_ids[1]);
  EXPECT_TRUE(std::holds_alternative<s::OpDocumentId>(batch.ops()[first]));
  // No Subject: the thread row (before the queue entry) is keyed by the hash of "!".
  EXPECT_EQ(value_op(batch, batch.ops().size() - 2).value_class, s::ValueClass(s::ValueIndex{90, hash("!")}));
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

TEST(MessageImport, CommitsItsIndexEntriesAndQueueEntry) {
  auto parsed = parse("Subject: Stored\r\n");
  MessageImport in;
  in.message = &parsed;
  in.mailboxes = {{2, 1}, {5, 1}};
  in.change_id = 91;
  in.account_id = 4;
  in.document_id = 9;
  in.thread_id = 3;
  s::Store store(s::EphemeralStore::create());
  s::WriteBatch batch;
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  ASSERT_TRUE(metadata::build(batch, in));
  auto committed = store.commit(batch);
  ASSERT_TRUE(committed) << committed.error().to_string();

  // Properties of account 4, collection 0, document 9: the message data (50)
  // and the special-mailbox time (91).
  const auto properties = rows(store, 'p');
  ASSERT_EQ(properties.size(), 2u);
  auto it = properties.begin();
  EXPECT_EQ(it->first, support::hex("00000004 00 32 00000009"));
  auto data = MessageData::deserialize(it->second);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->change_id, 91u);
  EXPECT_EQ(data->mailboxes, (MailboxList{{2, 1}, {5, 1}}));
  ++it;
  EXPECT_EQ(it->first, support::hex("00000004 00 5B 00000009"));
  ASSERT_EQ(it->second.size(), 8u);
  int64_t seconds = 0;
  for (uint8_t b : it->second) seconds = seconds << 8 | b;
  EXPECT_GE(seconds, before);

  // The e-mail index's queue: the entry of document 9 (value 01), then the
  // account's marker.
  const auto search = rows(store, 'y');
  ASSERT_EQ(search.size(), 2u);
  EXPECT_EQ(s::Bytes(search.begin()->first.begin() + 5, search.begin()->first.begin() + 9),
            support::hex("00000009"));
  EXPECT_EQ(search.begin()->second, s::Bytes{1});
  EXPECT_EQ(std::prev(search.end())->first, support::hex("FF 00 00000004 00"));
}

}  // namespace
}  // namespace v1::email::message
