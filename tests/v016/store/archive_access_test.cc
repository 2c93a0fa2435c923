#include "v016/store/archive_access.h"

#include <gtest/gtest.h>

#include "error_helpers.h"
#include "v016/store/search/search_index.h"

namespace v016::store {
namespace {

using testing::context_keys;
using testing::event_name;
using testing::hex;
using testing::text_of;

const char* kMailboxPayload =
    "46 69 78 74 75 72 65 73 2F C3 9C 6E C3 AF 63 6F 64 65 20 F0 9F 93 AC 00 01 00 00 00 02 00 00 00"
    "04 03 02 01 00 00 00 00 07 00 00 00 00 00 00 00 11 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00"
    "01 81 00 00 00 00 00 00 97 00 00 00 B8 FF FF FF 04 00 00 00 07 00 00 00 01 00 00 00 03 00 00 00"
    "EF BE AD DE B4 FF FF FF 03 00 00 00 BC FF FF FF 02 00 00 00";

void put_u32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_inline(Bytes& b, std::size_t at, std::string_view text) {
  for (std::size_t i = 0; i < 8; ++i) b[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0xFF;
}

Archive unversioned(Bytes payload) { return Archive{AlignedBytes::copy_of(payload), ArchiveVersion::unversioned()}; }
Archive hashed(Bytes payload) { return Archive{AlignedBytes::copy_of(payload), ArchiveVersion::hashed(1)}; }

void expect_access_failed(const Result<ArchivedRoot>& r) {
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.deserialize-error");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"value", "details", "causedBy", "reason"}));
  EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Archive access failed");
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "failed without error information");
}

TEST(ArchiveAccessTest, StockMailboxValidates) {
  const Bytes payload = hex(kMailboxPayload);
  for (const Archive& a : {hashed(payload), unversioned(payload)}) {
    auto root = a.access(ArchivedType::Mailbox);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->offset, 72u);
    EXPECT_EQ(root->data()[8], 4);  // role tag
    auto subscribers = archived_list(root->payload, root->offset + 28, 4);
    ASSERT_TRUE(subscribers);
    EXPECT_EQ(Bytes(subscribers->begin(), subscribers->end()), hex("01000000 02000000 04030201"));
  }
}

TEST(ArchiveAccessTest, MailboxViolations) {
  Bytes role11 = hex(kMailboxPayload);
  role11[72 + 8] = 11;
  EXPECT_TRUE(unversioned(role11).access(ArchivedType::Mailbox));
  Bytes role12 = hex(kMailboxPayload);
  role12[72 + 8] = 12;
  expect_access_failed(unversioned(role12).access(ArchivedType::Mailbox));
  // The same bad tag in a hashed value is trusted.
  EXPECT_TRUE(hashed(role12).access(ArchivedType::Mailbox));

  // An out-of-line string of 8 bytes fails; the same text inline passes.
  Bytes out_of_line8 = hex(kMailboxPayload);
  out_of_line8[72] = 0x88;
  expect_access_failed(unversioned(out_of_line8).access(ArchivedType::Mailbox));
  Bytes inline8 = hex(kMailboxPayload);
  put_inline(inline8, 72, "Fixtures");
  EXPECT_TRUE(unversioned(inline8).access(ArchivedType::Mailbox));

  // Lists out of order: the access list pointing before the subscribers.
  Bytes swapped = hex(kMailboxPayload);
  put_u32(swapped, 72 + 36, static_cast<uint32_t>(-(72 + 36 - 16)));
  expect_access_failed(unversioned(swapped).access(ArchivedType::Mailbox));
}

TEST(ArchiveAccessTest, TrustedPayloadsOnlyNeedTheRootSize) {
  auto short_one = hashed(Bytes(79, 0)).access(ArchivedType::EmailSubmission);
  ASSERT_FALSE(short_one);
  EXPECT_EQ(event_name(short_one.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(short_one.error()), (std::vector<std::string>{"details", "value", "causedBy"}));
  EXPECT_EQ(text_of(short_one.error(), trc::Key::Details), "Archive size mismatch, expected 80 bytes but got 79 bytes.");
  EXPECT_TRUE(hashed(Bytes(80, 0xEE)).access(ArchivedType::EmailSubmission));
}

// An identity whose two address lists name one item; each region alone is
// inside the payload, but the second overlaps the first.
Bytes identity(bool second_list) {
  Bytes p(20 + 56, 0);
  put_inline(p, 12, "a@b");  // the item: no name, address "a@b"
  const std::size_t r = 20;
  put_inline(p, r, "n");
  put_inline(p, r + 8, "");
  p[r + 16] = 1;
  put_u32(p, r + 20, static_cast<uint32_t>(-static_cast<int32_t>(r + 20)));
  put_u32(p, r + 24, 1);
  p[r + 28] = second_list ? 1 : 0;
  put_u32(p, r + 32, static_cast<uint32_t>(-static_cast<int32_t>(r + 32)));
  put_u32(p, r + 36, 1);
  put_inline(p, r + 40, "");
  put_inline(p, r + 48, "12345678");  // 8 bytes inline: no 0xFF
  return p;
}

TEST(ArchiveAccessTest, OverlappingRegionsFail) {
  EXPECT_TRUE(unversioned(identity(false)).access(ArchivedType::Identity));
  expect_access_failed(unversioned(identity(true)).access(ArchivedType::Identity));
}

// Email message data with one keyword item before the root.
Bytes keywords(uint8_t tag) {
  Bytes p(12 + 24, 0);
  p[0] = tag;
  put_u32(p, 4, static_cast<uint32_t>(-4));  // an empty boxed text, before the item
  const std::size_t r = 12;
  put_u32(p, r, static_cast<uint32_t>(-static_cast<int32_t>(r)));  // no mailboxes
  put_u32(p, r + 8, static_cast<uint32_t>(-static_cast<int32_t>(r + 8)));
  put_u32(p, r + 12, 1);
  return p;
}

TEST(ArchiveAccessTest, KeywordTags) {
  EXPECT_TRUE(unversioned(keywords(0)).access(ArchivedType::EmailMessageData));
  EXPECT_TRUE(unversioned(keywords(29)).access(ArchivedType::EmailMessageData));
  expect_access_failed(unversioned(keywords(30)).access(ArchivedType::EmailMessageData));
}

// The smallest valid value of each type: the root alone, all numbers and
// tags zero, inline strings of NUL bytes, and every list, boxed text and
// byte list empty and pointing at the payload's start.
TEST(ArchiveAccessTest, MinimalValuesOfEveryType) {
  struct Case {
    ArchivedType type;
    std::size_t size;
    std::vector<std::size_t> pointers;
    std::size_t bad_tag;  // a tag field whose value 0xFE is out of range
  };
  const std::vector<Case> cases = {
      {ArchivedType::EmailMetadata, 72, {0, 52, 60}, SIZE_MAX},
      {ArchivedType::EmailMessageData, 24, {0, 8}, SIZE_MAX},
      {ArchivedType::Mailbox, 44, {28, 36}, 8},
      {ArchivedType::Identity, 56, {}, 16},
      {ArchivedType::EmailSubmission, 80, {64, 72}, 40},
      {ArchivedType::SieveScript, 128, {}, 48},
      {ArchivedType::FileNode, 112, {96, 104}, 24},
      {ArchivedType::TermIndex, 16, {0, 8}, SIZE_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Bytes p(c.size, 0);
    for (std::size_t at : c.pointers) put_u32(p, at, static_cast<uint32_t>(-static_cast<int32_t>(at)));
    EXPECT_TRUE(unversioned(p).access(c.type));
    // A pointer into the root itself is refused.
    if (!c.pointers.empty()) {
      Bytes inside = p;
      put_u32(inside, c.pointers.back(), 0);
      put_u32(inside, c.pointers.back() + 4, 1);
      expect_access_failed(unversioned(inside).access(c.type));
    }
    if (c.bad_tag != SIZE_MAX) {
      Bytes bad = p;
      bad[c.bad_tag] = 0xFE;
      expect_access_failed(unversioned(bad).access(c.type));
    }
    // A root that does not start at a multiple of its alignment.
    Bytes shifted(p.size() + 2, 0);
    std::copy(p.begin(), p.end(), shifted.begin() + 2);
    for (std::size_t at : c.pointers) put_u32(shifted, at + 2, static_cast<uint32_t>(-static_cast<int32_t>(at + 2)));
    expect_access_failed(unversioned(shifted).access(c.type));
  }
}

// Email metadata with one content item, one part and one header whose
// value is the text "hi".
Bytes email_metadata() {
  Bytes p(200, 0);
  p[0] = 'h';
  p[1] = 'i';
  p[4] = 5;  // header name tag
  p[16] = 2;  // header value: a boxed text
  put_u32(p, 20, static_cast<uint32_t>(0 - 20));
  put_u32(p, 24, 2);
  put_u32(p, 56, static_cast<uint32_t>(4 - 56));  // the part's headers
  put_u32(p, 60, 1);
  for (std::size_t at : {92u, 100u, 108u}) put_u32(p, at, static_cast<uint32_t>(-static_cast<int32_t>(at)));
  put_u32(p, 116, static_cast<uint32_t>(56 - 116));  // the content's parts
  put_u32(p, 120, 1);
  put_u32(p, 128, static_cast<uint32_t>(92 - 128));  // the root's contents
  put_u32(p, 132, 1);
  put_u32(p, 180, static_cast<uint32_t>(124 - 180));
  put_u32(p, 188, static_cast<uint32_t>(124 - 188));
  return p;
}

TEST(ArchiveAccessTest, NestedEmailMetadata) {
  EXPECT_TRUE(unversioned(email_metadata()).access(ArchivedType::EmailMetadata));
  Bytes bad_value_tag = email_metadata();
  bad_value_tag[16] = 7;
  expect_access_failed(unversioned(bad_value_tag).access(ArchivedType::EmailMetadata));
  Bytes bad_text = email_metadata();
  bad_text[0] = 0xFF;  // not UTF-8
  expect_access_failed(unversioned(bad_text).access(ArchivedType::EmailMetadata));
  Bytes custom_name = email_metadata();
  custom_name[4] = 0;  // a name of its own, "h", as a boxed text
  put_u32(custom_name, 8, static_cast<uint32_t>(0 - 8));
  put_u32(custom_name, 12, 1);
  expect_access_failed(unversioned(custom_name).access(ArchivedType::EmailMetadata));  // overlaps the value text
  put_u32(custom_name, 20, static_cast<uint32_t>(2 - 20));
  EXPECT_TRUE(unversioned(custom_name).access(ArchivedType::EmailMetadata));
}

// A term index: the term "abc" in fields 0 and 3, the token "tok" in field 7.
Bytes term_index() {
  Bytes p(52, 0);
  p[0] = 3;
  p[1] = 'a';
  p[2] = 'b';
  p[3] = 'c';
  put_u32(p, 16, 0x09);
  p[20] = 't';
  p[21] = 'o';
  p[22] = 'k';
  p[24] = 7;
  put_u32(p, 28, static_cast<uint32_t>(20 - 28));
  put_u32(p, 32, 3);
  put_u32(p, 36, static_cast<uint32_t>(-36));
  put_u32(p, 40, 1);
  put_u32(p, 44, static_cast<uint32_t>(24 - 44));
  put_u32(p, 48, 1);
  return p;
}

TEST(SearchIndexTest, DeletesEveryKeyOfTheDocument) {
  const Archive a = unversioned(term_index());
  auto root = a.access(ArchivedType::TermIndex);
  ASSERT_TRUE(root);
  WriteBatch b;
  search::delete_index_entries(*root, b, 1, SearchIndexClass::Document{2, 5});
  std::vector<Bytes> keys;
  for (const Operation& op : b.ops()) {
    const auto& v = std::get<Operation::Value>(op.v);
    EXPECT_TRUE(std::holds_alternative<ValueChange::Delete>(v.change.v));
    EXPECT_EQ(v.cls.subspace(0), 'z');
    keys.push_back(ValueKey::serialize_key(v.cls, 0, 0, 0));
  }
  EXPECT_EQ(keys, (std::vector<Bytes>{
                      hex("81 00000002 00000005"),
                      hex("01 00000002 616263 03 03 00000005"),
                      hex("01 00000002 616263 03 00 00000005"),
                      hex("41 00000002 07 746F6B 00000005"),
                  }));
  EXPECT_EQ(b.op_count(), 4u);
  EXPECT_EQ(b.byte_count(), 9u + 14 + 14 + 12);
}

TEST(SearchIndexTest, EmptyIndexAndCommitPoints) {
  Bytes empty(16, 0);
  put_u32(empty, 0, static_cast<uint32_t>(0));
  put_u32(empty, 8, static_cast<uint32_t>(-8));
  const Archive a = unversioned(empty);
  auto root = a.access(ArchivedType::TermIndex);
  ASSERT_TRUE(root);
  WriteBatch one;
  search::delete_index_entries(*root, one, 0, SearchIndexClass::Global{9});
  EXPECT_EQ(one.ops().size(), 1u);

  const Archive full = unversioned(term_index());
  WriteBatch b;
  b.with_account_id(3).with_collection(0);
  for (int i = 0; i < 999; ++i) b.clear(ValueClass::Any{'t', {1}});
  search::delete_index_entries(*full.access(ArchivedType::TermIndex), b, 0, SearchIndexClass::Global{9});
  ASSERT_EQ(b.commit_points().size(), 1u);
  // 2 + 999 selectors and deletes, then the term-less delete (1000 counted),
  // then the first term key (1001) before the cut.
  EXPECT_EQ(b.commit_points()[0], 2u + 999 + 2);
  EXPECT_EQ(b.op_count(), 2u);  // the two keys after the cut
  EXPECT_TRUE(std::holds_alternative<Operation::AccountId>(b.ops()[1003].v));
}

}  // namespace
}  // namespace v016::store
