// The e-mail import: what it appends to a batch, the extra headers in front
// of a message, thread keys, and failures that leave the batch unchanged.
#include "v016/email/message/index/import.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "generic/email/mime/parser.h"
#include "source_v016/records_mail.h"
#include "support/hex.h"
#include "v016/registry/object.h"
#include "v016/registry/schema.h"
#include "v016/store/archive.h"

namespace v016::email::message::index {
namespace {

namespace mime = generic::email::mime;
using support::hex;
using v016::store::Archive;
using v016::store::Bytes;
using v016::store::Operation;
using v016::store::ValueClass;
using v016::store::WriteBatch;

const std::string kPlainMessage =
    "From: Ann <ann@example.com>\r\n"
    "Subject: Re: Quarterly numbers\r\n"
    "Message-ID: <m1@example.com>\r\n"
    "References: <r1@example.com> <r1@example.com> <m0@example.com>\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "The numbers are in.\r\n";

Bytes import_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

IngestedMessage ingested(const std::string& raw, std::string_view extra = {}) {
  IngestedMessage m;
  m.mailboxes = {{1, 10}, {7, 3}};
  m.keywords = {v016::types::Keyword::known(1), v016::types::Keyword::other("project")};
  m.message = mime::parse_message(raw);
  m.extra_headers = import_bytes(extra);
  m.change_id = 0x1234;
  m.received_at = 1700000000;
  m.blob_hash.fill(0x42);
  m.account_id = 3;
  m.document_id = 6;
  m.thread_id = 9;
  m.commit_blob = true;
  return m;
}

const Bytes* set_value(const Operation& op) {
  const auto* value = std::get_if<Operation::Value>(&op.v);
  if (!value) return nullptr;
  const auto* set = std::get_if<v016::store::ValueChange::Set>(&value->change.v);
  return set ? &set->value : nullptr;
}

// The value set under the first class `match` accepts.
template <class Match>
const Bytes* find_set(const WriteBatch& batch, Match match) {
  for (const auto& op : batch.ops()) {
    const auto* value = std::get_if<Operation::Value>(&op.v);
    if (value && match(value->cls)) return set_value(op);
  }
  return nullptr;
}

const Bytes* property_value(const WriteBatch& batch, uint8_t field) {
  return find_set(batch, [&](const ValueClass& c) {
    const auto* p = std::get_if<ValueClass::Property>(&c.v);
    return p && p->field == field;
  });
}

TEST(EmailImport, AppendsEveryValueOfTheMessage) {
  WriteBatch batch;
  ASSERT_TRUE(build(batch, ingested(kPlainMessage, "X-Foo: bar\n")).has_value());
  EXPECT_EQ(batch.current_account(), 3u);
  EXPECT_EQ(batch.current_collection(), 0u);
  EXPECT_EQ(batch.current_document(), 6u);

  // The message reads back through the source's decoders.
  const Bytes* data = property_value(batch, 50);
  const Bytes* metadata = property_value(batch, 71);
  ASSERT_TRUE(data && metadata);
  EXPECT_EQ(Bytes(data->end() - 9, data->end()), hex("00 00 00 00 00 00 12 34 E0"));
  EXPECT_EQ(metadata->back(), 0xA0);
  auto data_archive = Archive::unpack(*data);
  auto metadata_archive = Archive::unpack(*metadata);
  ASSERT_TRUE(data_archive && metadata_archive);
  auto email = source_v016::records::decode_email(*data_archive, *metadata_archive, 6);
  ASSERT_TRUE(email.has_value()) << email.error().message();
  EXPECT_EQ(email->mailboxes, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 10}, {7, 3}}));
  EXPECT_EQ(email->keywords, (std::vector<std::string>{"$seen", "project"}));
  EXPECT_EQ(email->thread_id, 9u);
  EXPECT_EQ(email->size, kPlainMessage.size() + 11);
  EXPECT_EQ(email->change_id, 0x1234u);
  EXPECT_EQ(email->received_at, 1700000000u);
  const std::size_t header_end = kPlainMessage.find("\r\n\r\n") + 4;
  // The source takes the bytes in front of the message's own header block:
  // the extra headers.
  EXPECT_EQ(email->header_offset, header_end);
  EXPECT_EQ(email->headers, import_bytes("X-Foo: bar\n"));

  // Threading entry: the thread name's inline key; the thread id, then the
  // three distinct references in byte order.
  const Bytes* thread = find_set(batch, [](const ValueClass& c) {
    const auto* k = std::get_if<ValueClass::KeyedProperty>(&c.v);
    if (!k || k->field != 90) return false;
    const auto* key = std::get_if<v016::store::ShortBytes>(&k->sub_key);
    return key && key->len == 17;  // "Quarterly numbers" is hashed
  });
  ASSERT_TRUE(thread);
  ASSERT_EQ(thread->size(), 4u + 3 * 16);
  EXPECT_EQ(Bytes(thread->begin(), thread->begin() + 4), hex("00 00 00 09"));
  const HashedText m0 = hashed_text("m0@example.com");
  EXPECT_EQ(Bytes(thread->begin() + 4, thread->begin() + 20), Bytes(m0.begin(), m0.end()));

  // The blob link, the blob commit and the indexing task.
  EXPECT_TRUE(find_set(batch, [](const ValueClass& c) {
    const auto* b = std::get_if<ValueClass::Blob>(&c.v);
    return b && std::holds_alternative<ValueClass::Blob::Document>(b->link);
  }));
  EXPECT_TRUE(find_set(batch, [](const ValueClass& c) {
    const auto* b = std::get_if<ValueClass::Blob>(&c.v);
    return b && std::holds_alternative<ValueClass::Blob::HashOnly>(b->link);
  }));
  const Bytes* task = find_set(batch, [](const ValueClass& c) {
    const auto* t = std::get_if<ValueClass::TaskQueue>(&c.v);
    return t && !t->due;
  });
  ASSERT_TRUE(task);
  auto object = v016::registry::pickle::decode_object(v016::registry::ObjectType(106), *task);
  ASSERT_TRUE(object.has_value());
  const auto& record = *static_cast<const v016::registry::schema::Task*>(object->record());
  EXPECT_EQ(record.variant, v016::registry::schema::Task::kIndexDocument);
  EXPECT_EQ(record.indexDocument.documentType, v016::registry::schema::IndexDocumentType::email);
  EXPECT_EQ(record.indexDocument.accountId, 3u);
  EXPECT_EQ(record.indexDocument.documentId, 6u);
}

TEST(EmailImport, ExtraHeadersShiftEveryOffset) {
  const std::string raw =
      "Subject: hello\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
      "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\nthere\r\n"
      "--b--\r\n";
  const std::array<uint8_t, 32> hash{};
  auto plain = import_message(mime::parse_message(raw), {}, 0, hash);
  const Bytes extra = import_bytes("X-Foo: bar\n");
  auto shifted = import_message(mime::parse_message(raw), extra, 0, hash);
  ASSERT_TRUE(plain && shifted);
  EXPECT_EQ(shifted->size, plain->size + 11);
  const auto& a = plain->metadata;
  const auto& b = shifted->metadata;
  EXPECT_EQ(b.raw_headers, support::concat(extra, a.raw_headers));
  EXPECT_EQ(b.body_offset, a.body_offset);
  ASSERT_EQ(a.contents.size(), 2u);
  ASSERT_EQ(b.contents.size(), 2u);
  for (std::size_t c = 0; c < a.contents.size(); ++c) {
    ASSERT_EQ(a.contents[c].parts.size(), b.contents[c].parts.size());
    for (std::size_t p = 0; p < a.contents[c].parts.size(); ++p) {
      SCOPED_TRACE(std::to_string(c) + "." + std::to_string(p));
      const auto& pa = a.contents[c].parts[p];
      const auto& pb = b.contents[c].parts[p];
      // The root part's header block starts at 0 either way.
      EXPECT_EQ(pb.offset_header, c == 0 && p == 0 ? 0u : pa.offset_header + 11);
      EXPECT_EQ(pb.offset_body, pa.offset_body + 11);
      EXPECT_EQ(pb.offset_end, pa.offset_end + 11);
      const std::size_t first = c == 0 && p == 0 ? 1 : 0;
      ASSERT_EQ(pb.headers.size(), pa.headers.size() + first);
      for (std::size_t h = 0; h < pa.headers.size(); ++h) {
        EXPECT_EQ(pb.headers[h + first].offset_field, pa.headers[h].offset_field + 11);
        EXPECT_EQ(pb.headers[h + first].offset_start, pa.headers[h].offset_start);
        EXPECT_EQ(pb.headers[h + first].offset_end, pa.headers[h].offset_end);
      }
    }
  }
  const auto& foo = b.contents[0].parts[0].headers[0];
  EXPECT_EQ(foo.name, 0u);
  EXPECT_EQ(foo.name_text, "X-Foo");
  EXPECT_EQ(foo.offset_field, 0u);
  EXPECT_EQ(foo.offset_start, 6u);
  EXPECT_EQ(foo.offset_end, 11u);
}

TEST(EmailImport, ExtraHeaderLines) {
  auto parsed = parse_extra_headers(import_bytes("X-Foo: bar\nsubject :  Hi \n"));
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[0].name, mime::HeaderName::Other);
  EXPECT_EQ((*parsed)[0].raw_name, "X-Foo");
  EXPECT_EQ(std::get<std::string>((*parsed)[0].value), "bar");
  EXPECT_EQ((*parsed)[1].name, mime::HeaderName::Subject);
  EXPECT_EQ(std::get<std::string>((*parsed)[1].value), "Hi");
  EXPECT_EQ((*parsed)[1].offset_field, 11u);
  EXPECT_EQ((*parsed)[1].offset_start, 19u);
  EXPECT_EQ((*parsed)[1].offset_end, 26u);
  EXPECT_TRUE(parse_extra_headers({}).value().empty());
}

TEST(EmailImport, InvalidExtraHeadersLeaveTheBatchAsItWas) {
  const char* const blocks[] = {"X-Foo: bar", "X-Foo: bar\n continued\n", "X-Foo: bar\n\n", "X Foo: bar\n",
                                "X.Foo: bar\n", "X-Foo bar\n", ": bar\n", "X-Foo: \xFF\n"};
  for (const char* block : blocks) {
    SCOPED_TRACE(block);
    WriteBatch batch;
    ASSERT_TRUE(build(batch, ingested(kPlainMessage)).has_value());
    const auto ops = batch.ops().size();
    const auto bytes = batch.byte_count();
    const auto count = batch.op_count();
    auto message = ingested(kPlainMessage, block);
    message.account_id = 4;
    message.document_id = 8;
    auto result = build(batch, std::move(message));
    ASSERT_FALSE(result.has_value());
    const std::string text = result.error().to_string();
    EXPECT_NE(text.find("store.unexpected-error"), std::string::npos) << text;
    EXPECT_NE(text.find("Invalid extra headers"), std::string::npos) << text;
    EXPECT_EQ(batch.ops().size(), ops);
    EXPECT_EQ(batch.byte_count(), bytes);
    EXPECT_EQ(batch.op_count(), count);
    EXPECT_EQ(batch.current_account(), 3u);
    EXPECT_EQ(batch.current_document(), 6u);
    EXPECT_EQ(batch.pending_changes(4), nullptr);
  }
}

TEST(EmailImport, ThreadKeys) {
  struct Case {
    const char* headers;
    const char* key;
  };
  const Case cases[] = {
      {"From: a@example.com\r\n", "01 21 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"Subject: Re: \r\n", "01 21 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"Subject: first\r\nSubject: Fwd: second\r\n", "06 73 65 63 6F 6E 64 00 00 00 00 00 00 00 00 00"},
      {"Subject: first\r\nSubject: Re:\r\n", "05 66 69 72 73 74 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    const auto keys = thread_keys(mime::parse_message(std::string(c.headers) + "\r\nbody\r\n"));
    EXPECT_EQ(Bytes(keys.thread.begin(), keys.thread.end()), hex(c.key));
  }
  // References: each distinct identifier once, in byte order.
  const auto keys = thread_keys(mime::parse_message(
      "In-Reply-To: <b@x>\r\nReferences: <a@x> <b@x>\r\nMessage-ID: <c@x>\r\nResent-Message-ID: <a@x>\r\n\r\n"));
  ASSERT_EQ(keys.references.size(), 3u);
  EXPECT_EQ(keys.references[0], hashed_text("a@x"));
  EXPECT_EQ(keys.references[2], hashed_text("c@x"));
}

// The stored key of the threading entry holds the hashed thread name's own
// length byte, then min(length, 15) bytes: the name itself up to 15 bytes,
// else the 15 hash bytes behind a length of 16 to 255 (255 for longer names).
TEST(EmailImport, ThreadingEntryKeyKeepsTheNamesLengthByte) {
  struct Case {
    std::size_t length;
    uint8_t length_byte;
  };
  for (const Case c : {Case{15, 0x0F}, Case{16, 0x10}, Case{300, 0xFF}}) {
    SCOPED_TRACE(c.length);
    const std::string name(c.length, 'n');
    WriteBatch batch;
    ASSERT_TRUE(build(batch, ingested("Subject: " + name + "\r\n\r\nbody\r\n")).has_value());
    std::optional<Bytes> key;
    for (const auto& op : batch.ops()) {
      const auto* value = std::get_if<Operation::Value>(&op.v);
      const auto* k = value ? std::get_if<ValueClass::KeyedProperty>(&value->cls.v) : nullptr;
      if (k && k->field == 90) key = v016::store::ValueKey{3, 0, 6, value->cls}.serialize();
    }
    ASSERT_TRUE(key);
    const HashedText hashed = hashed_text(name);
    Bytes want = hex("00000003 00 5A");
    want.push_back(c.length_byte);
    want.insert(want.end(), hashed.begin() + 1, hashed.end());
    for (uint8_t b : hex("00000006")) want.push_back(b);
    EXPECT_EQ(*key, want);
  }
}

// A multipart message of `texts` text parts and a PDF part after them.
std::string many_part_message(int texts) {
  std::string raw = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
  for (int i = 0; i < texts; ++i) raw += "--b\r\nContent-Type: text/plain\r\n\r\nt\r\n";
  return raw + "--b\r\nContent-Type: application/pdf\r\n\r\n%PDF\r\n--b--\r\n";
}

TEST(EmailImport, PreviewAndAttachments) {
  struct Case {
    const char* name;
    std::string raw;
    bool attachments;
    std::string preview;
  };
  const std::string long_text(300, 'a');
  const Case cases[] = {
      {"plain", "Subject: x\r\n\r\n" + long_text, false, std::string(253, 'a') + "..."},
      {"html", "Content-Type: text/html\r\n\r\n<p>Hello <b>you</b></p>", false, "Hello you"},
      {"attachment",
       "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
       "--b\r\nContent-Type: application/pdf\r\n\r\n%PDF\r\n--b--\r\n",
       true, "hi"},
      {"inline image",
       "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n<p>hi</p>\r\n"
       "--b\r\nContent-Type: image/png\r\nContent-Disposition: inline\r\n\r\nPNG\r\n--b--\r\n",
       false, "hi"},
      // Only the first 1000 parts are looked at: the PDF is the 1000th, then the 1001st.
      {"pdf as part 1000", many_part_message(998), true, "t"},
      {"pdf as part 1001", many_part_message(999), false, "t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = import_message(mime::parse_message(c.raw), {}, 7, {});
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(imported->metadata.preview, c.preview);
    EXPECT_EQ(imported->metadata.received_at, (c.attachments ? uint64_t{1} << 63 : 0) | 7);
  }
}

}  // namespace
}  // namespace v016::email::message::index
