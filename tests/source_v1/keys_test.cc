// Reading stored values by key: pages in document order and lists of
// documents in the caller's order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "source_v1/keys.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

using Values = std::vector<std::pair<uint32_t, v1::store::Bytes>>;

class Keys : public test_support::V1Store {
 protected:
  void SetUp() override {
    V1Store::SetUp();
    v1::store::WriteBatch b;
    b.with_account_id(5).with_collection(0);
    for (uint32_t id = 0; id < 60; id += 3) {
      b.with_document(id).set(v1::store::Property{50}, v1::store::Bytes{static_cast<uint8_t>(id)});
    }
    b.with_document(UINT32_MAX).set(v1::store::Property{50}, v1::store::Bytes{});
    b.with_document(1).set(v1::store::Property{51}, v1::store::Bytes{0xEE});  // another field
    b.with_account_id(6).with_document(4).set(v1::store::Property{50}, v1::store::Bytes{0xEE});
    commit(b);
  }
};

TEST_F(Keys, GetValuesInListOrderWithoutMissingIds) {
  std::vector<uint32_t> ids;
  Values want;
  for (uint32_t id = 59;; --id) {
    ids.push_back(id);
    if (id % 3 == 0) want.emplace_back(id, v1::store::Bytes{static_cast<uint8_t>(id)});
    if (id == 0) break;
  }
  ids.push_back(UINT32_MAX);
  want.emplace_back(UINT32_MAX, v1::store::Bytes{});
  ids.push_back(3);  // asked twice, answered twice
  want.emplace_back(3, v1::store::Bytes{3});
  auto got = keys::get_values(store_, 5, 0, v1::store::Property{50}, ids);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(*got, want);

  auto failed = keys::get_values(v1::store::Store(), 5, 0, v1::store::Property{50}, ids);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error_class(), model::ErrorClass::Fatal);
}

TEST_F(Keys, ScanValuesPages) {
  struct Case {
    std::optional<uint32_t> after;
    uint32_t limit;
    std::vector<uint32_t> want;
  };
  const std::vector<Case> cases{
      {std::nullopt, 3, {0, 3, 6}}, {0, 2, {3, 6}}, {4, 0, {6}}, {57, 10, {UINT32_MAX}}, {UINT32_MAX, 10, {}},
  };
  for (const Case& c : cases) {
    auto got = keys::scan_values(store_, 5, 0, v1::store::Property{50}, c.after, c.limit);
    ASSERT_TRUE(got) << got.error().to_string();
    std::vector<uint32_t> ids;
    for (const auto& [id, value] : *got) ids.push_back(id);
    EXPECT_EQ(ids, c.want) << (c.after ? *c.after : -1);
  }
}

}  // namespace
}  // namespace source_v1
