#include "target_v1/claim.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <vector>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"

namespace target_v1::claim {
namespace {

using test_support::put_row;
using tw::testing::TempDir;

constexpr Identity kOwnId = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
constexpr const char* kOwnHex = "00112233445566778899AABBCCDDEEFF";
constexpr Generation kR = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr Generation kP = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr const char* kRHex = "01010101010101010101010101010101";
constexpr const char* kPHex = "02020202020202020202020202020202";

TEST(Claim, KeysAreFixedBytesOfSubspaceU) {
  EXPECT_EQ(schema_version_key(), (v1::store::RawKey{{0x00}, 'u'}));
  EXPECT_EQ(identity_key(), (v1::store::Bytes{0x00, 0xFF}));
  EXPECT_EQ(generation_key(), (v1::store::Bytes{0x00, 0xFE}));
}

TEST(Claim, WriteIdentityAddsOneSetOrNothing) {
  v1::store::WriteBatch untouched;
  write_identity(std::nullopt, untouched);
  EXPECT_TRUE(untouched.ops().empty());
  EXPECT_EQ(untouched.bytes(), 0u);
  EXPECT_EQ(untouched.op_count(), 0u);

  v1::store::WriteBatch batch;
  write_identity(kOwnId, batch);
  ASSERT_EQ(batch.ops().size(), 1u);
  EXPECT_EQ(batch.op_count(), 1u);
  EXPECT_EQ(batch.bytes(), 2u + 16u);
  const auto* op = std::get_if<v1::store::OpValue>(&batch.ops()[0]);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->value_class, (v1::store::ValueClass(v1::store::Raw{{0x00, 0xFF}, 'u'})));
  const auto* set = std::get_if<v1::store::OpSet>(&op->op);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->bytes, v1::store::Bytes(kOwnId.begin(), kOwnId.end()));
}

struct CheckRow {
  char table;
  const char* key;
  std::string value;
};

struct CheckCase {
  const char* name;
  std::vector<CheckRow> rows;
  bool expect_claim;
  const char* error;  // nullptr: success
};

TEST(Claim, CheckAgainstTheStoredIdentity) {
  const char* other =
      "the v1 target was created by another state directory; use the --state that created it, or a new empty target";
  const char* unclaimed =
      "the v1 target holds data but was not created by this state directory (no claim is stored); use the --state "
      "that created it, or a new empty target";
  const std::string own = kOwnHex;
  const std::vector<CheckCase> cases = {
      {"own identity", {{'u', "00FF", own}, {'p', "01", "00"}}, true, nullptr},
      {"15 bytes of it", {{'u', "00FF", own.substr(0, 30)}}, true, other},
      {"17 bytes starting with it", {{'u', "00FF", own + "00"}}, true, other},
      {"another identity", {{'u', "00FF", "FF" + own.substr(2)}}, false, other},
      {"no claim, expected, schema version only", {{'u', "00", "00000007"}}, true, unclaimed},
      {"no claim, expected, search keys only", {{'z', "01", "00"}, {'m', "01", "00"}}, true, nullptr},
      {"no claim, not expected, full of data", {{'a', "01", "00"}, {'p', "01", "00"}}, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "target.db";
    const auto store = test_support::store_with_tables(path);
    for (const auto& row : c.rows) put_row(path, row.table, row.key, row.value);
    auto checked = check(store, TargetClaim{c.expect_claim, kOwnId});
    if (c.error == nullptr) {
      EXPECT_TRUE(checked) << checked.error().to_string();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), model::Error(model::ErrorClass::Fatal, c.error));
    }
  }
}

TEST(Claim, ReadGeneration) {
  TempDir dir;
  const auto path = dir / "target.db";
  const auto store = test_support::store_with_tables(path);
  auto absent = read_generation(store);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);

  put_row(path, 'u', "00FE", kPHex);
  auto present = read_generation(store);
  ASSERT_TRUE(present);
  EXPECT_EQ(*present, kP);

  put_row(path, 'u', "00FE", "0102030405060708");
  auto malformed = read_generation(store);
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error(),
            model::Error(model::ErrorClass::Fatal, "the v1 target holds a malformed claim generation"));
}

struct SwapCase {
  const char* name;
  const char* stored;  // nullptr: absent
  std::optional<Generation> recorded;
  bool answer;
  const char* after;  // nullptr: absent
};

TEST(Claim, AdvanceGenerationOutcomes) {
  const std::vector<SwapCase> cases = {
      {"first swap of a new target", nullptr, std::nullopt, true, kPHex},
      {"stored equals the recorded one", kRHex, kR, true, kPHex},
      {"already swapped by an earlier attempt", kPHex, kR, true, kPHex},
      {"moved on by another state directory", "03030303030303030303030303030303", kR, false,
       "03030303030303030303030303030303"},
      {"a generation where none was recorded", kRHex, std::nullopt, false, kRHex},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "target.db";
    const auto store = test_support::store_with_tables(path);
    if (c.stored) put_row(path, 'u', "00FE", c.stored);
    auto swapped = advance_generation(store, c.recorded, kP);
    ASSERT_TRUE(swapped) << swapped.error().to_string();
    EXPECT_EQ(*swapped, c.answer);
    auto after = read_key(store, generation_key());
    ASSERT_TRUE(after);
    if (c.after == nullptr) {
      EXPECT_FALSE(*after);
    } else {
      ASSERT_TRUE(*after);
      std::string hex;
      for (uint8_t b : **after) hex += fmt::format("{:02X}", b);
      EXPECT_EQ(hex, c.after);
    }
  }
}

}  // namespace
}  // namespace target_v1::claim
