// Change-log rows and share notifications written into a v1 target on
// SQLite: fixed stored values, read back through the v1 source's change-log
// reader (vanished names also from a v0.16 store through both sources),
// refusals, chunking and the share-notification retain.
#include "target_v1/change_log.h"

#include <gtest/gtest.h>

#include "source_v016/source_v016.h"
#include "source_v1/change_log.h"
#include "source_v1/source_v1.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/counting_backend.h"
#include "target_v1/sqlite_target.h"
#include "v016/store/change_log.h"
#include "v016/store/ephemeral_store.h"

namespace target_v1::change_log {
namespace {

using model::LogKind;
using support::hex;
using tw::testing::TempDir;

constexpr uint64_t pair_id(uint32_t high, uint32_t low) { return uint64_t{high} << 32 | low; }

using Ids = std::vector<uint64_t>;

// Items inserted, updated, deleted, then containers inserted, updated, deleted.
model::ChangeSet changes(Ids inserted, Ids updated = {}, Ids deleted = {}, Ids containers_inserted = {},
                         Ids containers_updated = {}, Ids containers_deleted = {}) {
  model::ChangeSet c;
  c.inserted = std::move(inserted);
  c.updated = std::move(updated);
  c.deleted = std::move(deleted);
  c.containers_inserted = std::move(containers_inserted);
  c.containers_updated = std::move(containers_updated);
  c.containers_deleted = std::move(containers_deleted);
  return c;
}

model::LogRow log_row(uint64_t change_id, LogKind kind, model::ChangeSet changes) {
  return model::LogRow{change_id, kind, std::move(changes)};
}

model::LogRow names_row(uint64_t change_id, LogKind kind, std::vector<std::string> names) {
  return model::LogRow{change_id, kind, {}, std::move(names)};
}

struct ValueCase {
  const char* name;
  model::LogRow row;
  std::vector<uint8_t> value;
};

// The values written out by hand from the change-set and numbered-list forms.
std::vector<ValueCase> value_cases() {
  return {
      // flags 0x22: updated containers (set 1) and updated items (set 5),
      // counts 1 and 2, then the ids as differences.
      {"calendar", log_row(4, LogKind::Calendar, changes({}, {3, 1}, {}, {}, {7})),
       hex("22 01 02 07 01 02")},
      // flags 0x58: deleted containers (3), inserted (4) and deleted (6)
      // items; e-mail items as (high difference, zigzag low difference).
      {"email pairs",
       log_row(5, LogKind::Email,
               changes({pair_id(5, 9)}, {}, {pair_id(5, 4)}, {}, {}, {2})),
       hex("58 01 01 01 02 05 12 05 08")},
      // Groups by high half: (1: 3, 5) and (2: 1).
      {"vanished e-mails",
       log_row(6, LogKind::VanishedEmail, changes({}, {}, {pair_id(1, 5), pair_id(1, 3), pair_id(2, 1)})),
       hex("01 02 03 02 01 01 01")},
      {"repeated ids once", log_row(7, LogKind::SieveScript, changes({4, 4, 2})), hex("10 02 02 02")},
      {"empty row", log_row(8, LogKind::Identity, changes({})), {}},
      {"empty vanished names", log_row(9, LogKind::VanishedFileNode, changes({})), {}},
      // The first path whole (length 3), then 2 bytes kept and 1 added.
      {"vanished paths", names_row(10, LogKind::VanishedFileNode, {"a/b", "a/c"}), hex("03 61 2F 62 02 01 63")},
      // U+00E9 (C3 A9) is kept whole; U+00EA (C3 AA) shares only its lead
      // byte with it, so nothing is kept and the character is written again.
      {"vanished names keep characters whole",
       names_row(11, LogKind::VanishedCalendar, {"\xC3\xA9" "1", "\xC3\xA9" "2", "\xC3\xAA"}),
       hex("03 C3 A9 31 02 01 32 00 02 C3 AA")},
      {"names keep their order and repeats", names_row(12, LogKind::VanishedAddressBook, {"b", "a", "a"}),
       hex("01 62 00 01 61 01 00")},
      {"one empty name", names_row(13, LogKind::VanishedAddressBook, {""}), hex("00")},
  };
}

TEST(ChangeLogValue, FixedBytes) {
  for (const auto& c : value_cases()) {
    SCOPED_TRACE(c.name);
    auto value = log_row_value(c.row.kind, c.row);
    ASSERT_TRUE(value) << value.error().to_string();
    EXPECT_EQ(*value, c.value);
  }
}

TEST(ChangeLogValue, RowsTheModelCannotStoreAreAccountErrors) {
  struct Case {
    model::LogRow row;
    const char* message;
  };
  const Case cases[] = {
      {log_row(3, LogKind::ShareNotification, changes({})), "log collection 9 cannot be written as a change log row"},
      {log_row(7, LogKind::VanishedEmail, changes({1})), "change log row 7 of collection 251 has the wrong shape"},
      {log_row(8, LogKind::VanishedFileNode, changes({}, {}, {1})),
       "change log row 8 of collection 254 has the wrong shape"},
      {log_row(9, static_cast<LogKind>(40), changes({}, {1})), "change log row 9 of collection 40 has the wrong shape"},
      {names_row(10, LogKind::VanishedEmail, {"a"}), "change log row 10 of collection 251 has the wrong shape"},
      {names_row(11, LogKind::Calendar, {"a"}), "change log row 11 of collection 2 has the wrong shape"},
      {model::LogRow{12, LogKind::VanishedCalendar, changes({}, {}, {4}), {"a"}},
       "change log row 12 of collection 252 has the wrong shape"},
      {names_row(13, LogKind::VanishedFileNode, {"a", "\xC3\x28"}),
       "change log row 13 of collection 254 has the wrong shape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto value = log_row_value(c.row.kind, c.row);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error(), model::Error(model::ErrorClass::Account, c.message));
  }
}

std::vector<source_v1::ChangeLogRow> stored_log_rows(const v1::store::Store& store, uint32_t account, LogKind kind) {
  auto rows = source_v1::read_change_rows(store, account, kind, 0, UINT64_MAX, 10000);
  EXPECT_TRUE(rows) << rows.error().to_string();
  return rows ? *rows : std::vector<source_v1::ChangeLogRow>{};
}

TEST(ApplyLogEntries, RowsReadBackUnderTheirChangeIdsAndARepeatChangesNothing) {
  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  const std::vector<model::LogRow> rows = {
      log_row(3, LogKind::Email, changes({}, {pair_id(2, 8)}, {}, {1})),
      log_row(9, LogKind::Email, changes({})),
  };
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(apply_log_entries(store, 77, LogKind::Email, rows));
    const auto stored = stored_log_rows(store, 77, LogKind::Email);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].change_id, 3u);
    const auto* set = std::get_if<source_v1::DecodedChangeSet>(&stored[0].content);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->updated, std::vector<uint64_t>{pair_id(2, 8)});
    EXPECT_EQ(set->containers_inserted, std::vector<uint64_t>{1});
    EXPECT_EQ(stored[1].change_id, 9u);
    EXPECT_TRUE(std::holds_alternative<source_v1::EmptyRow>(stored[1].content));
  }
  EXPECT_TRUE(stored_log_rows(store, 78, LogKind::Email).empty()) << "another account holds nothing";

  ASSERT_TRUE(apply_log_entries(store, 77, LogKind::VanishedEmail,
                                {log_row(4, LogKind::VanishedEmail, changes({}, {}, {pair_id(6, 2)}))}));
  const auto vanished = stored_log_rows(store, 77, LogKind::VanishedEmail);
  ASSERT_EQ(vanished.size(), 1u);
  EXPECT_EQ(vanished[0].content, decltype(vanished[0].content)(source_v1::VanishedItems(
                                     std::vector<source_v1::VanishedPair>{{6, 2}})));
}

TEST(ApplyLogEntries, VanishedRowsReadBackThroughTheV1SourceAsWritten) {
  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  const std::vector<std::pair<LogKind, std::vector<model::LogRow>>> logs = {
      {LogKind::VanishedEmail, {log_row(2, LogKind::VanishedEmail, changes({}, {}, {pair_id(1, 3), pair_id(4, 0)})),
                                log_row(5, LogKind::VanishedEmail, changes({}))}},
      {LogKind::VanishedCalendar,
       {names_row(3, LogKind::VanishedCalendar, {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "\xC3\xAA", ""})}},
      {LogKind::VanishedAddressBook,
       {names_row(4, LogKind::VanishedAddressBook, {"work", "home"}), log_row(6, LogKind::VanishedAddressBook, {})}},
      {LogKind::VanishedFileNode, {names_row(7, LogKind::VanishedFileNode, {"docs/a.txt", "docs/b/c.txt", "docs"}),
                                   names_row(8, LogKind::VanishedFileNode, {"x"})}},
  };
  for (const auto& [kind, rows] : logs) ASSERT_TRUE(apply_log_entries(store, 31, kind, rows));
  source_v1::SourceV1 source(store);
  for (const auto& [kind, rows] : logs) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto read = source.read_log(31, kind, 0, UINT64_MAX, 100);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(*read, rows);
  }
}

// The rows a version 0.16 store holds, read by its source, written into a
// v1 target and read back by the v1 source, come out as the v0.16 source
// gave them.
TEST(ApplyLogEntries, VanishedNamesOfAV016StoreCrossIntoAV1Store) {
  auto old_store = v016::store::Store(v016::store::EphemeralStore::create());
  const auto put_old_row = [&](uint8_t collection, uint64_t change_id, const std::string& value_hex) {
    v016::store::WriteBatch b;
    b.set(v016::store::ValueClass::Any{'l', v016::store::ChangeLogKey::serialize(change_id, 9, collection)},
          hex(value_hex));
    auto r = old_store.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  };
  put_old_row(254, 4, "61 2F 62 00 61 2F 63 00");
  put_old_row(254, 6, "");
  put_old_row(252, 5, "C3 A9 00 00");
  put_old_row(251, 7, "00 00 00 02 00 00 00 05");
  source_v016::SourceV016::Parts parts;
  parts.data = old_store;
  parts.blobs = v016::store::blob::BlobStore::over(old_store);
  source_v016::SourceV016 old_source(std::move(parts));

  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  source_v1::SourceV1 new_source(store);
  const std::pair<LogKind, std::vector<model::LogRow>> expected[] = {
      {LogKind::VanishedFileNode,
       {names_row(4, LogKind::VanishedFileNode, {"a/b", "a/c"}), log_row(6, LogKind::VanishedFileNode, {})}},
      {LogKind::VanishedCalendar, {names_row(5, LogKind::VanishedCalendar, {"\xC3\xA9", ""})}},
      {LogKind::VanishedEmail, {log_row(7, LogKind::VanishedEmail, changes({}, {}, {pair_id(2, 5)}))}},
  };
  for (const auto& [kind, rows] : expected) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto read = old_source.read_log(9, kind, 0, UINT64_MAX, 100);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(*read, rows);
    ASSERT_TRUE(apply_log_entries(store, 9, kind, *read));
    auto back = new_source.read_log(9, kind, 0, UINT64_MAX, 100);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, rows);
  }
  const auto stored = stored_log_rows(store, 9, LogKind::VanishedFileNode);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].content, decltype(stored[0].content)(source_v1::VanishedItems(
                                   std::vector<std::string>{"a/b", "a/c"})));
}

TEST(ApplyLogEntries, ARefusedRowWritesNothingOfTheChunk) {
  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  auto applied = apply_log_entries(store, 5, LogKind::VanishedCalendar,
                                   {log_row(1, LogKind::VanishedCalendar, changes({})),
                                    log_row(2, LogKind::VanishedCalendar, changes({}, {}, {4}))});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().error_class(), model::ErrorClass::Account);
  EXPECT_TRUE(stored_log_rows(store, 5, LogKind::VanishedCalendar).empty());
}

TEST(ApplyLogEntries, ChunksHoldAtMostAThousandRows) {
  struct Case {
    std::size_t rows;
    int commits;
  };
  const Case cases[] = {{1, 1}, {1000, 1}, {1001, 2}, {2500, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    TempDir dir;
    auto [store, counting] = test_support::counting_store(dir / "target.db");
    std::vector<model::LogRow> rows;
    for (std::size_t i = 1; i <= c.rows; ++i) rows.push_back(log_row(i, LogKind::FileNode, changes({}, {i})));
    const int before = counting->writes;
    ASSERT_TRUE(apply_log_entries(store, 2, LogKind::FileNode, rows));
    EXPECT_EQ(counting->writes - before, c.commits);
    EXPECT_EQ(stored_log_rows(store, 2, LogKind::FileNode).size(), c.rows);
  }
}

std::vector<model::ShareNotificationRow> stored_share_rows(const v1::store::Store& store, uint32_t account) {
  auto rows = source_v1::read_share_notifications(store, account, std::nullopt, 1000);
  EXPECT_TRUE(rows) << rows.error().to_string();
  return rows ? *rows : std::vector<model::ShareNotificationRow>{};
}

TEST(ShareNotifications, WrittenUnchangedAndOnlyTheKeptOnesRetained) {
  TempDir dir;
  auto [store, counting] = test_support::counting_store(dir / "target.db");
  const std::vector<model::ShareNotificationRow> rows = {
      {10, {0x01, 0x02}}, {11, {}}, {UINT64_MAX, {0xFF}}};
  ASSERT_TRUE(write_share_notifications(store, 4, rows));
  ASSERT_TRUE(write_share_notifications(store, 5, {{10, {0x07}}}));
  EXPECT_EQ(stored_share_rows(store, 4), rows);

  int before = counting->writes;
  ASSERT_TRUE(retain_share_notifications(store, 4, {10, 11, 12, UINT64_MAX}));
  EXPECT_EQ(counting->writes, before) << "nothing to delete writes nothing";

  ASSERT_TRUE(retain_share_notifications(store, 4, {11}));
  EXPECT_EQ(stored_share_rows(store, 4), (std::vector<model::ShareNotificationRow>{{11, {}}}));
  EXPECT_EQ(stored_share_rows(store, 5), (std::vector<model::ShareNotificationRow>{{10, {0x07}}}));

  ASSERT_TRUE(retain_share_notifications(store, 4, {}));
  EXPECT_TRUE(stored_share_rows(store, 4).empty());
  before = counting->writes;
  ASSERT_TRUE(write_share_notifications(store, 4, {}));
  EXPECT_EQ(counting->writes, before);
}

}  // namespace
}  // namespace target_v1::change_log
