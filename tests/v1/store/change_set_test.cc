#include <gtest/gtest.h>

#include "v1/store/archive.h"
#include "v1/store/change_set.h"
#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

Bytes encode(const ChangeSet& cs, bool wide, const AssignedIds* ids = nullptr) {
  Bytes out;
  serialize_change_set(cs, wide, ids, out);
  return out;
}

TEST(ChangeSet, PlainEncoding) {
  ChangeSet cs;
  cs[ChangeSet::kUpdated].insert(5);
  cs[ChangeSet::kUpdated].insert(3);
  cs[ChangeSet::kPairInserted].insert(2);
  EXPECT_EQ(encode(cs, false), (Bytes{0x12, 0x02, 0x01, 0x03, 0x02, 0x02}));
}

TEST(ChangeSet, WidePairEncoding) {
  ChangeSet cs;
  cs[ChangeSet::kPairInserted].insert((7ull << 32) | 10);
  cs[ChangeSet::kPairInserted].insert((7ull << 32) | 4);
  cs[ChangeSet::kPairInserted].insert((8ull << 32) | 1);
  EXPECT_EQ(encode(cs, true), (Bytes{0x10, 0x03, 0x07, 0x08, 0x00, 0x0C, 0x01, 0x11}));
}

TEST(ChangeSet, LargeSizeAndExtension) {
  ChangeSet cs;
  for (uint64_t i = 1; i <= 300; ++i) cs[ChangeSet::kInserted].insert(i);
  Bytes out = encode(cs, false);
  EXPECT_EQ(out[0], 0x01);
  EXPECT_EQ(out[1], 0xAC);
  EXPECT_EQ(out[2], 0x02);
  EXPECT_EQ(out.size(), 3u + 300);  // every delta is 1

  ChangeSet ext;
  ext.extension.emplace();
  ext.extension->first.insert(4);
  ext.extension->second.insert((1ull << 32) | 2);
  // flags 0x80; which 0x03; sizes 1 1; first 04; second wide: 01 zigzag(2)=04.
  EXPECT_EQ(encode(ext, true), (Bytes{0x80, 0x03, 0x01, 0x01, 0x04, 0x01, 0x04}));
  ChangeSet empty_ext;
  empty_ext.extension.emplace();
  EXPECT_EQ(encode(empty_ext, false), (Bytes{0x00}));
}

TEST(ChangeSet, PlaceholdersResolveThroughAssignedIds) {
  ChangeSet cs;
  const uint64_t a = cs.id_of(DocumentRef::assigned(1), std::nullopt);
  EXPECT_EQ(a, kPlaceholderBase);
  EXPECT_EQ(cs.id_of(DocumentRef::assigned(1), std::nullopt), a);  // shared entry
  const uint64_t b = cs.id_of(DocumentRef::literal(3), DocumentRef::assigned(0));
  EXPECT_EQ(b, kPlaceholderBase + 1);
  EXPECT_EQ(cs.id_of(DocumentRef::literal(3), DocumentRef::literal(2)), (2ull << 32) | 3);
  cs[ChangeSet::kInserted].insert(a);
  cs[ChangeSet::kPairInserted].insert(b);
  AssignedIds ids;
  ids.assign_range(0, 2, 41);  // slot 0 = 40, slot 1 = 41
  EXPECT_EQ(encode(cs, false, &ids), (Bytes{0x11, 0x01, 0x01, 41, 0x83, 0x80, 0x80, 0x80, 0x80, 0x05}));
}

TEST(NamedList, Names) {
  std::vector<NamedItem> items{Bytes{'c', 'a', 'l', 'e', 'n', 'd', 'a', 'r'},
                               Bytes{'c', 'a', 'l', 'e', 'n', 'd', 'a', 'r', 's'}};
  EXPECT_EQ(serialize_named_list(items, true),
            (Bytes{0x08, 'c', 'a', 'l', 'e', 'n', 'd', 'a', 'r', 0x08, 0x01, 0x73}));
  // The common prefix backs off to a character boundary of the new name:
  // "é" is C3 A9, "è" is C3 A8.
  std::vector<NamedItem> utf8{Bytes{0xC3, 0xA9}, Bytes{0xC3, 0xA8}};
  EXPECT_EQ(serialize_named_list(utf8, true), (Bytes{0x02, 0xC3, 0xA9, 0x00, 0x02, 0xC3, 0xA8}));
}

TEST(NamedList, Ids) {
  std::vector<NamedItem> items{(1ull << 32) | 9, (3ull << 32) | 2, (1ull << 32) | 5, (1ull << 32) | 5,
                               std::monostate{}};
  EXPECT_EQ(serialize_named_list(items, false), (Bytes{0x01, 0x02, 0x05, 0x04, 0x02, 0x01, 0x02}));
}

TEST(AssignedIds, AssignRangeAndPatches) {
  AssignedIds ids;
  ids.assign_range(2, 3, 100);
  EXPECT_EQ(ids.ids, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 98, 99, 100}));

  ids.change_id = 0x0102030405060708;
  Bytes buf(12, 0);
  ids.resolve_placeholders({Patch{0, 2, 0, 0}, Patch{2, 0, 0, 4}}, buf);
  EXPECT_EQ(buf, (Bytes{0, 0, 0, 98, 1, 2, 3, 4, 5, 6, 7, 8}));

  // Kind 1 writes little-endian id + addend and repairs the block's check value.
  Bytes block = *Archive::seal(Bytes{0, 0, 0, 0, 'x'}, 1024);
  ids.resolve_placeholders({Patch{1, 4, 5, 0}}, block);
  auto unpacked = Archive::unpack(block);
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(unpacked->payload, (Bytes{105, 0, 0, 0, 'x'}));
}

TEST(ChangeSet, RemovingAnIdTellsWhetherItWasRecorded) {
  // The write batch drops an id from one set when a later operation on the
  // same document supersedes it; the answer says whether it was there.
  ChangeSet cs;
  cs[ChangeSet::kUpdated].insert(9);
  cs[ChangeSet::kUpdated].insert(3);
  EXPECT_TRUE(cs[ChangeSet::kUpdated].remove(9));
  EXPECT_FALSE(cs[ChangeSet::kUpdated].remove(9));
  EXPECT_FALSE(cs[ChangeSet::kDeleted].remove(3));
  EXPECT_EQ(encode(cs, false), (Bytes{0x02, 0x01, 0x03}));
  // In hash mode too: 300 ids, one removed, still written in ascending order.
  for (uint64_t i = 300; i >= 1; --i) cs[ChangeSet::kInserted].insert(i);
  EXPECT_TRUE(cs[ChangeSet::kInserted].remove(150));
  EXPECT_FALSE(cs[ChangeSet::kInserted].remove(150));
  const Bytes out = encode(cs, false);
  ASSERT_EQ(out.size(), 1u + 2 + 1 + 299 + 1);
  EXPECT_EQ(out[0], 0x03);
  EXPECT_EQ((Bytes{out[1], out[2], out[3]}), (Bytes{0xAB, 0x02, 0x01}));  // counts: 299 inserted, 1 updated
  EXPECT_EQ(out[4], 0x01);
  EXPECT_EQ(out[1 + 3 + 149], 0x02);  // 149 -> 151 skips the removed id
}

}  // namespace
}  // namespace v1::store
