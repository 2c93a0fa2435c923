// Validation of archived per-account objects read without a check value.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "v1/store/stored_object_checks.h"

namespace v1::store {
namespace {

// A root of `size` zero bytes whose empty lists point at the root's start
// (a list's offset counts from its own field).
Bytes zero_root(std::size_t size, const std::vector<std::size_t>& lists) {
  Bytes root(size, 0);
  for (std::size_t at : lists) {
    const uint32_t back = static_cast<uint32_t>(-static_cast<int32_t>(at));
    for (int i = 0; i < 4; ++i) root[at + i] = static_cast<uint8_t>(back >> (8 * i));
  }
  return root;
}

Result<ArchivedRef> open_plain(uint8_t collection, Bytes payload) {
  auto check = stored_object_check(collection);
  EXPECT_TRUE(check);
  Archive a;
  a.payload = std::move(payload);
  a.form = 2;
  return access(std::move(a), check->root_size, check->validate);
}

TEST(StoredObjectChecks, EmptyRootsPassAndBadFieldsFail) {
  struct Case {
    uint8_t collection;
    std::size_t size;
    std::vector<std::size_t> lists;
    std::size_t bad_at;  // a tag or boolean set to 3 there fails
  };
  const std::vector<Case> cases{
      {5, 99, {90}, 44},      {8, 49, {8, 16}, 8 + 4},  {9, 68, {0}, 63},  {10, 49, {8, 16, 25}, 8 + 4},
      {11, 51, {0}, 16},      {12, 113, {97, 105}, 12}, {13, 56, {14, 22}, 0},
  };
  for (const Case& c : cases) {
    const Bytes good = zero_root(c.size, c.lists);
    EXPECT_TRUE(open_plain(c.collection, good)) << int(c.collection);
    Bytes bad = good;
    bad[c.bad_at] = 3;  // for calendars and address books: a list count of 3 with no room
    auto failed = open_plain(c.collection, bad);
    ASSERT_FALSE(failed) << int(c.collection);
    EXPECT_NE(failed.error().to_string().find("Archive access failed"), std::string::npos)
        << failed.error().to_string();
    EXPECT_FALSE(open_plain(c.collection, Bytes(good.begin() + 1, good.end()))) << int(c.collection);
  }
  EXPECT_FALSE(stored_object_check(0));
  EXPECT_FALSE(stored_object_check(1));
}

TEST(StoredObjectChecks, VariantPayloadsAndListElements) {
  // A Sieve script with the variant present: booleans at 45 and 54.
  Bytes sieve = zero_root(99, {90});
  sieve[44] = 1;
  EXPECT_TRUE(open_plain(5, sieve));
  sieve[54] = 2;
  EXPECT_FALSE(open_plain(5, sieve));

  // A file node: variant 1 checks the boolean at 58, variant 2 a text at 13.
  Bytes node = zero_root(113, {97, 105});
  node[12] = 1;
  node[58] = 2;
  EXPECT_FALSE(open_plain(12, node));
  node[12] = 2;
  EXPECT_TRUE(open_plain(12, node));
  node[13] = 0xC3;  // cut UTF-8 sequence
  node[14] = 0x28;
  EXPECT_FALSE(open_plain(12, node));

  // A contact card with one 12-byte text element before its root.
  Bytes card = {'x', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  Bytes root = zero_root(51, {});
  const Bytes list_field = {0xF4, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00};  // -12, one element
  std::copy(list_field.begin(), list_field.end(), root.begin());
  card.insert(card.end(), root.begin(), root.end());
  EXPECT_TRUE(open_plain(11, card));
  card[12 + 4] = 2;  // two elements: no room
  EXPECT_FALSE(open_plain(11, card));
  card[12 + 4] = 1;
  card[0] = 0xC3;
  card[1] = 0x28;
  EXPECT_FALSE(open_plain(11, card));
}

TEST(StoredObjectChecks, TrustedPayloadOnlyNeedsTheRootLength) {
  Archive a;
  a.payload = Bytes(38, 0);
  a.form = 1;
  auto short_payload = access(std::move(a), archived_root::kMailbox, PayloadCheck());
  ASSERT_FALSE(short_payload);
  EXPECT_NE(short_payload.error().to_string().find("Archive size mismatch, expected 39 bytes but got 38 bytes."),
            std::string::npos)
      << short_payload.error().to_string();
}

}  // namespace
}  // namespace v1::store
