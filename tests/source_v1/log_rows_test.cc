// The change log in the model's form: rows for the replay and the folded
// changes of one collection, read from a SQLite store.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "source_v1/log_rows.h"
#include "source_v1/source_v1.h"
#include "support/hex.h"
#include "v1/store/log_key.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

using model::LogKind;

class ModelLog : public test_support::V1Store {
 protected:
  void put_log_row(uint32_t account, LogKind kind, uint64_t change_id, const std::string& value_hex) {
    v1::store::WriteBatch b;
    b.set(v1::store::Raw{v1::store::LogKey{change_id, account, static_cast<uint8_t>(kind), std::nullopt}.serialize(),
                         v1::store::kSubspaceLog},
          support::hex(value_hex));
    commit(b);
  }
};

TEST_F(ModelLog, RowsInTheModelForm) {
  // Changed containers (3) and inserted items 5, 6.
  put_log_row(1, LogKind::Calendar, 10, "14 01 02 03 05 01");
  // Updated containers 4, then changed container 9.
  put_log_row(1, LogKind::Calendar, 11, "06 01 01 04 09");
  put_log_row(1, LogKind::Calendar, 12, "");
  put_log_row(1, LogKind::VanishedEmail, 13, "05 02 01 01 02 00");
  SourceV1 source(store_);

  auto rows = source.read_log(1, LogKind::Calendar, 0, 100, 10);
  ASSERT_TRUE(rows) << rows.error().to_string();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].change_id, 10u);
  EXPECT_EQ((*rows)[0].kind, LogKind::Calendar);
  EXPECT_EQ((*rows)[0].changes, (model::ChangeSet{{5, 6}, {}, {}, {}, {3}, {}}));
  EXPECT_EQ((*rows)[1].changes, (model::ChangeSet{{}, {}, {}, {}, {4, 9}, {}}));
  EXPECT_EQ((*rows)[2].change_id, 12u);
  EXPECT_EQ((*rows)[2].changes, model::ChangeSet{});

  auto vanished = source.read_log(1, LogKind::VanishedEmail, 0, 100, 10);
  ASSERT_TRUE(vanished) << vanished.error().to_string();
  ASSERT_EQ(vanished->size(), 1u);
  const std::vector<uint64_t> pairs{(uint64_t{5} << 32) | 1, (uint64_t{5} << 32) | 2};
  EXPECT_EQ((*vanished)[0].changes, (model::ChangeSet{{}, {}, pairs, {}, {}, {}}));
}

TEST_F(ModelLog, VanishedPairsCutInsideAGroupsFirstNumberKeepWhatCameBefore) {
  // Two pairs, then a group whose first number the value cuts short.
  put_log_row(1, LogKind::VanishedEmail, 3, "05 02 01 01 82 80");
  // A group cut after its first number stays undecodable.
  put_log_row(1, LogKind::VanishedEmail, 4, "05 02 01 01 02");
  SourceV1 source(store_);
  auto rows = source.read_log(1, LogKind::VanishedEmail, 0, 3, 10);
  ASSERT_TRUE(rows) << rows.error().to_string();
  ASSERT_EQ(rows->size(), 1u);
  const std::vector<uint64_t> pairs{(uint64_t{5} << 32) | 1, (uint64_t{5} << 32) | 2};
  EXPECT_EQ((*rows)[0].changes, (model::ChangeSet{{}, {}, pairs, {}, {}, {}}));
  EXPECT_EQ((*rows)[0].unread_bytes, 2u);
  auto bad = source.read_log(1, LogKind::VanishedEmail, 3, 4, 10);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "invalid v1 data: changelog row 4 of VanishedEmail for account 1");
}

TEST_F(ModelLog, VanishedNamesAreCarriedAndShareNotificationsRefused) {
  struct Case {
    LogKind kind;
    uint64_t change_id;
    const char* value;
    std::vector<std::string> names;
  };
  // Front-coded: the first name whole, then (bytes kept, bytes added, added).
  const Case cases[] = {
      {LogKind::VanishedFileNode, 4, "03 61 2F 62 02 01 63", {"a/b", "a/c"}},
      {LogKind::VanishedFileNode, 5, "", {}},
      {LogKind::VanishedCalendar, 6, "02 C3 A9 00 02 C3 AA 02 00", {"\xC3\xA9", "\xC3\xAA", "\xC3\xAA"}},
      {LogKind::VanishedAddressBook, 8, "00 00 01 78", {"", "x"}},
  };
  for (const auto& c : cases) put_log_row(7, c.kind, c.change_id, c.value);
  SourceV1 source(store_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change_id);
    auto rows = source.read_log(7, c.kind, c.change_id - 1, c.change_id, 10);
    ASSERT_TRUE(rows) << rows.error().to_string();
    EXPECT_EQ(*rows, (std::vector<model::LogRow>{{c.change_id, c.kind, {}, c.names}}));
  }

  // A prefix longer than the previous name keeps the row unreadable.
  put_log_row(7, LogKind::VanishedFileNode, 9, "03 61 2F 62 04 01 63");
  auto bad = source.read_log(7, LogKind::VanishedFileNode, 0, 10, 10);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), model::Error(model::ErrorClass::Account,
                                      "invalid v1 data: changelog row 9 of VanishedFileNode for account 7"));

  auto shares = source.read_log(7, LogKind::ShareNotification, 0, 10, 10);
  ASSERT_FALSE(shares);
  EXPECT_EQ(shares.error().error_class(), model::ErrorClass::Fatal);
}

TEST_F(ModelLog, ChangesSinceFoldsFirstAndLastKinds) {
  // E-mail items are (prefix, document) pairs; containers are plain ids.
  put_log_row(1, LogKind::Email, 1, "10 02 00 0A 00 02");     // inserted 5, 6
  put_log_row(1, LogKind::Email, 2, "20 01 00 0A");           // updated 5
  put_log_row(1, LogKind::Email, 3, "41 01 01 02 00 0C");     // container 2 inserted, 6 deleted
  put_log_row(1, LogKind::Email, 4, "20 01 01 0E");           // updated 7 (prefix 1)
  put_log_row(2, LogKind::Email, 1, "10 01 00 0A");
  put_log_row(2, LogKind::Email, 2, "");
  SourceV1 source(store_);

  struct Case {
    uint32_t account;
    model::Collection collection;
    uint64_t after;
    std::optional<model::CollectionChanges> want;
  };
  const std::vector<Case> cases{
      {1, model::Collection::Email, 0, model::CollectionChanges{{5}, {7}, {6}}},
      {1, model::Collection::Email, 1, model::CollectionChanges{{}, {5, 7}, {6}}},
      {1, model::Collection::Email, 4, model::CollectionChanges{}},
      {1, model::Collection::Mailbox, 0, model::CollectionChanges{{2}, {}, {}}},
      {1, model::Collection::Thread, 0, model::CollectionChanges{}},
      {2, model::Collection::Email, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = source.changes_since(c.account, c.collection, c.after);
    ASSERT_TRUE(got) << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.account << " " << model::collection_name(c.collection) << " after " << c.after;
  }
}

}  // namespace
}  // namespace source_v1
