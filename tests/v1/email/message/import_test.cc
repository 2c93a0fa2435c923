#include <gtest/gtest.h>

#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "v1/email/message/metadata.h"
#include "v1/email/message/sort_key.h"
#include "v1/email/metadata_row.h"
#include "v1/email/mime/parser.h"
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

struct FakeIndexing final : MessageIndexing {
  std::vector<std::string> calls;
  void index_message(s::WriteBatch&, const MessageDataValue& v, uint32_t thread_id,
                     std::optional<uint32_t> tenant) override {
    calls.push_back("index " + std::to_string(v.data.size) + " " + std::to_string(thread_id) + " " +
                    std::to_string(tenant.value_or(0)));
  }
  void queue_search_index(s::WriteBatch&, uint32_t account_id) override {
    calls.push_back("queue " + std::to_string(account_id));
  }
};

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
  FakeIndexing indexing;
  ASSERT_TRUE(metadata::build(batch, in, indexing));
  EXPECT_EQ(indexing.calls,
            (std::vector<std::string>{"index " + std::to_string(8 + parsed.raw.size()) + " 12 3", "queue 4"}));
  const auto& ops = batch.ops();
  ASSERT_EQ(ops.size(), 9u);
  EXPECT_EQ(std::get<s::OpAccountId>(ops[0]).account_id, 4u);
  EXPECT_EQ(std::get<s::OpCollection>(ops[1]).collection, 0);
  EXPECT_EQ(std::get<s::OpDocumentId>(ops[2]).document, s::DocumentRef::literal(9));
  EXPECT_EQ(value_op(batch, 3).value_class, s::ValueClass(s::BlobLink{in.blob_hash, s::BlobLink::Target::Document, 0}));
  EXPECT_EQ(std::get<s::OpSet>(value_op(batch, 3).op).bytes, support::hex("52"));  // the raw message: 82 bytes
  const auto& data = std::get<s::OpSetAtCommit>(value_op(batch, 4).op);
  auto bytes = data.value->serialize_at_commit({});
  ASSERT_TRUE(bytes);
  auto decoded = MessageData::deserialize(bytes->bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->keyword_word, 0x00020005u);
  EXPECT_EQ(decoded->keywords, std::vector<std::string>{"project"});
  EXPECT_EQ(decoded->number, 4294967295u);
  EXPECT_EQ(decoded->change_id, 77u);
  EXPECT_EQ(value_op(batch, 5).value_class, s::ValueClass(s::AuxProperty{72}));
  EXPECT_EQ(std::get<s::OpSet>(value_op(batch, 5).op).bytes,
            support::text_bytes(std::string("\x0C\x09\x05", 3) + "ANNANN@X.ORGBOB@Y.ORGHELLO"));
  EXPECT_EQ(value_op(batch, 6).value_class, s::ValueClass(s::AuxProperty{71}));
  auto row = MetadataRow::unarchive(std::get<s::OpSet>(value_op(batch, 6).op).bytes);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->check_archived()->blob_hash()[0], 0xBB);
  EXPECT_EQ(value_op(batch, 7).value_class, s::ValueClass(s::ValueIndex{90, thread_name_hash("Hello")}));
  s::Bytes thread = support::hex("0000000C");
  auto id = hash("m1@x");
  thread.insert(thread.end(), id.begin(), id.end());
  EXPECT_EQ(std::get<s::OpSet>(value_op(batch, 7).op).bytes, thread);
  EXPECT_EQ(value_op(batch, 8).value_class, s::ValueClass(s::BlobLink{in.blob_hash, s::BlobLink::Target::None, 0}));
}

TEST(MessageImport, TwoMessagesShareTheSelectorsAndNoBlobCommit) {
  auto parsed = parse("From: a@b\r\n");
  MessageImport in;
  in.message = &parsed;
  in.account_id = 4;
  in.commit_blob = false;
  s::WriteBatch batch;
  FakeIndexing indexing;
  in.document_id = 1;
  ASSERT_TRUE(metadata::build(batch, in, indexing));
  const std::size_t first = batch.ops().size();
  in.document_id = 2;
  ASSERT_TRUE(metadata::build(batch, in, indexing));
  EXPECT_EQ(batch.ops().size() - first, first - 2);  // no account or collection selector the second time
  EXPECT_TRUE(std::holds_alternative<s::OpDocumentId>(batch.ops()[first]));
  // No Subject: the thread row is keyed by the hash of "!".
  EXPECT_EQ(value_op(batch, batch.ops().size() - 1).value_class, s::ValueClass(s::ValueIndex{90, hash("!")}));
}

}  // namespace
}  // namespace v1::email::message
