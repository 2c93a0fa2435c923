// Generated messages: each shape carries what makes it that shape, the
// seed decides the bytes, and an imported message takes its ids and its blob.
#include "sample_store/sample_messages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/hash/blake3.h"
#include "support/temp_dir.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"

namespace sample_store {
namespace {

TEST(SampleMessages, EachShapeHasItsParts) {
  struct Case {
    MessageShape shape;
    std::vector<std::string> parts;
  } cases[] = {
      {MessageShape::Plain, {"Content-Type: text/plain; charset=utf-8\r\n\r\nLine 1 about the "}},
      {MessageShape::Html, {"multipart/alternative; boundary=", "Content-Type: text/html", "<html><body>"}},
      {MessageShape::Attachment,
       {"multipart/mixed", "Content-Disposition: attachment; filename=", "Content-Transfer-Encoding: base64"}},
      {MessageShape::Nested, {"Subject: Fwd: Original ", "Content-Type: message/rfc822\r\n\r\nFrom: someone@x.test"}},
      {MessageShape::EncodedWords,
       {"From: =?UTF-8?Q?J=C3=B6rg_M=C3=BCller?= <", "Subject: =?UTF-8?B?w5xiZXIgZGFz?= ",
        "=?ISO-8859-1?Q?=E0_bient=F4t?=", "Gr=FC=DFe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    SampleRandom random(3);
    const std::string m = generate_message(random, c.shape, 1735812000, "someone@x.test", 4);
    EXPECT_NE(m.find("Date: Thu, 02 Jan 2025 10:00:00 +0000\r\n"), std::string::npos);
    EXPECT_NE(m.find("In-Reply-To: <thread-4@sample.test>\r\nMIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_TRUE(m.ends_with("\r\n"));
    for (const auto& part : c.parts) EXPECT_NE(m.find(part), std::string::npos) << part;
    if (c.shape == MessageShape::Attachment) {
      EXPECT_GT(m.size(), 4u * 1024 * 1024 / 3);
    }
    SampleRandom again(3);
    EXPECT_EQ(generate_message(again, c.shape, 1735812000, "someone@x.test", 4), m);
    SampleRandom other(4);
    EXPECT_NE(generate_message(other, c.shape, 1735812000, "someone@x.test", 4), m);
  }
}

TEST(SampleMessages, AnImportedMessageGetsItsIdsAndItsBlob) {
  tw::testing::TempDir dir;
  v016::store::sqlite::SqliteSettings settings;
  settings.path = (dir / "v016.sqlite").string();
  auto sqlite = v016::store::sqlite::SqliteStore::open(settings);
  ASSERT_TRUE(sqlite) << sqlite.error();
  ASSERT_TRUE((*sqlite)->create_tables());
  const v016::store::Store store(*sqlite);
  const auto blobs = v016::store::blob::BlobStore::over(store);

  // Two messages of one subject share a thread; each mailbox counts its
  // own UIDs; every message takes the next document and change id.
  struct Case {
    std::string bytes;
    std::vector<uint32_t> mailboxes;
    uint32_t document;
    std::map<uint32_t, uint32_t> next_uid;
    std::size_t threads;
  } cases[] = {
      {"Subject: Budget\r\n\r\none\r\n", {0}, 0, {{0, 2}}, 1},
      {"Subject: Re: Budget\r\n\r\ntwo\r\n", {0, 3}, 1, {{0, 3}, {3, 2}}, 1},
      {"Subject: Travel\r\n\r\nthree\r\n", {3}, 2, {{0, 3}, {3, 3}}, 2},
  };
  AccountMail mail;
  v016::store::WriteBatch batch;
  batch.with_account_id(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto id = write_message(blobs, batch, mail, 7, c.mailboxes, {v016::types::Keyword::parse("$seen")}, c.bytes,
                            1735812000);
    ASSERT_TRUE(id) << id.error();
    EXPECT_EQ(*id, c.document);
    EXPECT_EQ(mail.next_uid, c.next_uid);
    EXPECT_EQ(mail.threads.size(), c.threads);
    auto blob = blobs.get_blob(platform::hash::blake3(c.bytes));
    ASSERT_TRUE(blob && *blob);
    EXPECT_EQ(std::string((*blob)->begin(), (*blob)->end()), c.bytes);
  }
  EXPECT_EQ(mail.next_change, 4u);
  auto committed = store.commit(batch);
  EXPECT_TRUE(committed) << committed.error().to_string();
}

TEST(SampleRandomNumbers, FixedOutputsOfTheSeed) {
  // SplitMix64 of seed 0: the published first outputs.
  SampleRandom random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.below(0), 0u);
}

}  // namespace
}  // namespace sample_store
