// Reading the change log and the share notifications of a v1 store.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "source_v1/source_v1.h"
#include "support/hex.h"
#include "v1/store/log_key.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

using model::LogKind;
using support::hex;

class ChangeLog : public test_support::V1Store {
 protected:
  void put_row(uint32_t account, LogKind kind, uint64_t change_id, const std::string& value_hex) {
    v1::store::WriteBatch b;
    b.set(v1::store::Raw{v1::store::LogKey{change_id, account, static_cast<uint8_t>(kind), std::nullopt}.serialize(),
                         v1::store::kSubspaceLog},
          hex(value_hex));
    commit(b);
  }

  std::vector<uint64_t> ids_of(const model::Result<std::vector<ChangeLogRow>>& rows) {
    EXPECT_TRUE(rows) << rows.error().to_string();
    std::vector<uint64_t> out;
    if (rows) {
      for (const auto& r : *rows) out.push_back(r.change_id);
    }
    return out;
  }
};

TEST_F(ChangeLog, PagesWithinBoundsAndLimits) {
  for (uint64_t id = 1; id <= 6; ++id) put_row(7, LogKind::Thread, id, "00");
  put_row(7, LogKind::Email, 3, "00");  // another collection
  put_row(8, LogKind::Thread, 4, "00");  // another account
  SourceV1 source(store_);
  struct Case {
    uint64_t after, up_to, limit;
    std::vector<uint64_t> want;
  };
  const std::vector<Case> cases{
      {0, 6, 100, {1, 2, 3, 4, 5, 6}}, {2, 5, 100, {3, 4, 5}}, {2, 5, 2, {3, 4}}, {2, 5, 0, {3}},
      {5, 5, 100, {}},                 {6, 5, 100, {}},        {6, UINT64_MAX, 100, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ids_of(source.read_changes(7, LogKind::Thread, c.after, c.up_to, c.limit)), c.want)
        << c.after << ".." << c.up_to << " limit " << c.limit;
  }
  struct Last {
    uint64_t at_most;
    std::optional<uint64_t> want;
  };
  for (const Last& c : {Last{0, std::nullopt}, Last{4, 4}, Last{UINT64_MAX, 6}}) {
    auto got = source.change_log_query(7, LogKind::Thread, c.at_most);
    ASSERT_TRUE(got) << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.at_most;
  }
  put_row(7, LogKind::Thread, 0, "00");
  EXPECT_EQ(*source.change_log_query(7, LogKind::Thread, 0), std::optional<uint64_t>(0));
}

TEST_F(ChangeLog, DecodesEachCollectionsValueForm) {
  put_row(1, LogKind::Thread, 1, "20 02 05 03");
  put_row(1, LogKind::Thread, 2, "");
  put_row(1, LogKind::VanishedEmail, 1, "05 02 01 01 02 00");
  put_row(1, LogKind::VanishedEmail, 2, "");
  put_row(1, LogKind::VanishedFileNode, 1, "03 61 2F 62 02 01 63");
  SourceV1 source(store_);

  auto thread = source.read_changes(1, LogKind::Thread, 0, 10, 10);
  ASSERT_TRUE(thread);
  ASSERT_EQ(thread->size(), 2u);
  DecodedChangeSet updated;
  updated.updated = {5, 8};
  EXPECT_EQ((*thread)[0], (ChangeLogRow{1, LogKind::Thread, updated}));
  EXPECT_EQ((*thread)[1], (ChangeLogRow{2, LogKind::Thread, EmptyRow{}}));

  auto vanished = source.read_changes(1, LogKind::VanishedEmail, 0, 10, 10);
  ASSERT_TRUE(vanished);
  ASSERT_EQ(vanished->size(), 2u);
  EXPECT_EQ((*vanished)[0].content,
            (decltype(ChangeLogRow::content)(VanishedItems(std::vector<VanishedPair>{{5, 1}, {5, 2}}))));
  EXPECT_EQ((*vanished)[1].content, (decltype(ChangeLogRow::content)(EmptyRow{})));

  auto names = source.read_changes(1, LogKind::VanishedFileNode, 0, 10, 10);
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 1u);
  EXPECT_EQ((*names)[0].content,
            (decltype(ChangeLogRow::content)(VanishedItems(std::vector<std::string>{"a/b", "a/c"}))));
}

TEST_F(ChangeLog, UndecodableRowFailsTheWholePage) {
  put_row(7, LogKind::Email, 41, "00");
  put_row(7, LogKind::Email, 42, "20 02 05 03");  // one id pair where two are announced
  SourceV1 source(store_);
  auto got = source.read_changes(7, LogKind::Email, 0, 100, 100);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), model::Error(model::ErrorClass::Account,
                                      "invalid v1 data: changelog row 42 of Email for account 7"));
}

TEST_F(ChangeLog, ShareNotificationsAreNotLogRows) {
  SourceV1 source(store_);
  const model::Error want(model::ErrorClass::Fatal, "share notifications are not change-id log rows");
  auto rows = source.read_changes(1, LogKind::ShareNotification, 0, 10, 10);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error(), want);
  auto last = source.change_log_query(1, LogKind::ShareNotification, 10);
  ASSERT_FALSE(last);
  EXPECT_EQ(last.error(), want);
}

TEST_F(ChangeLog, ShareNotificationPages) {
  put_row(3, LogKind::ShareNotification, 0, "");
  put_row(3, LogKind::ShareNotification, 5, "AB CD");
  put_row(3, LogKind::ShareNotification, UINT64_MAX, "01");
  put_row(4, LogKind::ShareNotification, 1, "02");
  put_row(3, LogKind::Email, 2, "00");
  SourceV1 source(store_);
  using Rows = std::vector<model::ShareNotificationRow>;
  struct Case {
    std::optional<uint64_t> after;
    uint32_t limit;
    Rows want;
  };
  const std::vector<Case> cases{
      {std::nullopt, 10, Rows{{0, {}}, {5, {0xAB, 0xCD}}, {UINT64_MAX, {0x01}}}},
      {std::nullopt, 0, Rows{{0, {}}}},
      {0, 1, Rows{{5, {0xAB, 0xCD}}}},
      {5, 10, Rows{{UINT64_MAX, {0x01}}}},
      {UINT64_MAX, 10, Rows{}},
  };
  for (const Case& c : cases) {
    auto got = source.share_notifications(3, c.after, c.limit);
    ASSERT_TRUE(got) << got.error().to_string();
    EXPECT_EQ(*got, c.want) << (c.after ? std::to_string(*c.after) : "none") << " limit " << c.limit;
  }
}

}  // namespace
}  // namespace source_v1
