// Byte views and equality of index keys and items.
#include "v016/common/storage/index/index_item.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace v016::common::storage::index {
namespace {

using support::hex;
using v016::store::Bytes;

Bytes key_view(const IndexKey& k) { return Bytes(k.view().begin(), k.view().end()); }

TEST(IndexKey, ByteViewsAndEmptiness) {
  IndexKey::Inline short_text{};
  short_text[0] = 3;
  short_text[1] = 'a';
  IndexKey::Inline long_text{};
  long_text.fill(7);
  long_text[0] = 200;
  const Bytes owned = {1, 2};
  const struct {
    const char* name;
    IndexKey key;
    Bytes view;
    bool empty;
  } cases[] = {
      {"owned", IndexKey::owned(owned), owned, false},
      {"owned empty", IndexKey::owned({}), {}, true},
      {"borrowed", IndexKey::borrowed(owned), owned, false},
      {"borrowed empty", IndexKey::borrowed({}), {}, true},
      {"u32 zero", IndexKey::u32_be(0), hex("00 00 00 00"), false},
      {"u64", IndexKey::u64_be(0x0102), hex("00 00 00 00 00 00 01 02"), false},
      {"inline of 3", IndexKey::inline_text(short_text), hex("03 61 00 00"), false},
      {"inline of 200", IndexKey::inline_text(long_text), support::concat(hex("C8"), Bytes(15, 7)), false},
      {"none", IndexKey::none(), {}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_view(c.key), c.view) << c.name;
    EXPECT_EQ(c.key.empty(), c.empty) << c.name;
  }
}

TEST(IndexItem, ItemsCompareByByteViewsAndClasses) {
  EXPECT_EQ(IndexItem(IndexEntry{1, IndexKey::u32_be(7)}), IndexItem(IndexEntry{1, IndexKey::owned(hex("00 00 00 07"))}));
  EXPECT_NE(IndexItem(IndexEntry{1, IndexKey::u32_be(7)}), IndexItem(IndexEntry{2, IndexKey::u32_be(7)}));
  using v016::store::ValueClass;
  const IndexItem a = ValueEntry{IndexKey::owned(hex("01")), ValueClass::Property{91}};
  EXPECT_EQ(a, IndexItem(ValueEntry{IndexKey::owned(hex("01")), ValueClass::Property{91}}));
  EXPECT_NE(a, IndexItem(ValueEntry{IndexKey::owned(hex("01")), ValueClass::Property{90}}));
  EXPECT_NE(a, IndexItem(ValueEntry{IndexKey::owned(hex("01")), ValueClass::KeyedProperty{91, uint64_t{0}}}));
  EXPECT_NE(IndexItem(Acl{{{7, 1}, {9, 2}}}), IndexItem(Acl{{{9, 2}, {7, 1}}})) << "order counts";
  EXPECT_NE(IndexItem(LogItem{0, 5}), IndexItem(LogItem{0, std::nullopt}));
  EXPECT_NE(IndexItem(Quota{0}), IndexItem(LogContainer{0}));
}

}  // namespace
}  // namespace v016::common::storage::index
