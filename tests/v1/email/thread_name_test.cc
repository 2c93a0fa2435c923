#include "v1/email/thread_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/hash/xxh3.h"
#include "v1/email/metadata_archive.h"
#include "v1/email/mime.h"
#include "v1/store/operation.h"

namespace v1::email {
namespace {

using v1::store::Bytes;

struct Stored {
  std::string raw;
  Bytes archive;
  ArchivedMetadata root() const { return ArchivedMetadata(archive); }
  v1::store::ByteView headers() const {
    return v1::store::ByteView(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
  }
};

Stored store(std::string raw) {
  Stored s;
  s.raw = raw;
  auto built = MessageMetadata::from_parsed(mime::parse_message(std::move(raw)), {}, {});
  EXPECT_TRUE(archive_metadata(built.metadata, s.archive));
  return s;
}

TEST(StoredThreadName, ComesFromTheStoredSubjectOrTheRawHeaders) {
  struct Case {
    const char* name;
    std::string raw;
    std::optional<std::string> stored;
    std::string from_raw;
  } cases[] = {
      {"reply subject", "Subject: Re: Hello\r\n\r\nx", "Hello", "Hello"},
      {"no subject", "From: a@b\r\n\r\nx", "", ""},
      {"one empty subject", "Subject: Re:\r\n\r\nx", "", ""},
      {"last of two is empty", "Subject: First\r\nSubject: Re:\r\n\r\nx", std::nullopt, "First"},
      {"folded", "Subject: Hello\r\nSubject: Re:\r\nSubject: Re: Hello\r\n world\r\n\r\nx", "Hello world",
       "Hello world"},
      {"encoded words", "Subject: =?utf-8?q?caf=C3=A9?=\r\nSubject: \r\n\r\nx", std::nullopt, "café"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stored s = store(c.raw);
    EXPECT_EQ(stored_thread_name(s.root()), c.stored);
    EXPECT_EQ(thread_name_from_raw_headers(s.root(), s.headers()), c.from_raw);
  }
}

TEST(StoredThreadName, LongRawSubjectsAreCutAtACharacterBoundary) {
  std::string subject;
  while (subject.size() < 70000) subject += "\xE2\x82\xAC";  // 3-byte characters
  Stored s = store("Subject: x\r\nSubject: " + subject + "\r\n\r\nbody");
  std::string name = thread_name_from_raw_headers(s.root(), s.headers());
  EXPECT_LE(name.size(), 65534u);
  EXPECT_EQ(name.size() % 3, 0u);
  EXPECT_EQ(cut_at_char_boundary("ab\xE2\x82\xAC", 4), "ab");
}

TEST(StoredThreadName, EmptyArchiveGivesTheEmptyName) {
  MessageMetadata empty;
  Bytes archive;
  ASSERT_TRUE(archive_metadata(empty, archive));
  ArchivedMetadata root(archive);
  EXPECT_EQ(stored_thread_name(root), "");
  EXPECT_EQ(thread_name_from_raw_headers(root, {}), "");
}

TEST(ClearThreadAndBlobEntries, FourClearsForTheCurrentDocument) {
  std::array<uint8_t, 32> hash{};
  hash[31] = 7;
  MessageMetadata m;
  m.blob_hash = hash;
  Bytes archive;
  ASSERT_TRUE(archive_metadata(m, archive));
  v1::store::WriteBatch batch;
  batch.with_account_id(1).with_collection(0).with_document(9);
  const std::size_t ops = batch.ops().size();
  clear_thread_and_blob_entries(ArchivedMetadata(archive), batch, "");
  ASSERT_EQ(batch.ops().size(), ops + 4);
  auto cls = [&](std::size_t i) { return std::get<v1::store::OpValue>(batch.ops()[ops + i]).value_class; };
  EXPECT_EQ(cls(0), v1::store::ValueClass(v1::store::AuxProperty{71}));
  EXPECT_EQ(cls(1), v1::store::ValueClass(v1::store::AuxProperty{72}));
  EXPECT_EQ(cls(2), v1::store::ValueClass(v1::store::ValueIndex{90, platform::hash::xxh3_128("!").canonical()}));
  EXPECT_EQ(cls(3), v1::store::ValueClass(v1::store::BlobLink{hash, v1::store::BlobLink::Target::Document, 0}));
}

}  // namespace
}  // namespace v1::email
