// The adapter's change-log operations over in-memory and SQLite stores:
// pages of rows, the folded changes of a collection, the last change id at
// or below a bound, and share notifications.
#include <gtest/gtest.h>

#include <limits>

#include "source_v016/source_v016.h"
#include "support/temp_dir.h"
#include "v016/store/change_log.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"
#include "change_set_bytes.h"

namespace source_v016 {
namespace {

using model::LogKind;
using v016::store::ChangeLogKey;
using v016::store::EphemeralStore;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::WriteBatch;

constexpr uint32_t kChangeLogAccount = 7;
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

using test_data::change_set;

SourceV016 over_change_log(Store store) {
  SourceV016::Parts parts;
  parts.data = store;
  parts.blobs = v016::store::blob::BlobStore::over(store);
  return SourceV016(std::move(parts));
}

// A source with no configured store: every store access fails, so an
// operation that answers proves it did not touch the store.
SourceV016 untouchable() { return over_change_log(Store()); }

class ChangeLog : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "sqlite") {
      store = Store(tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(dir / "data.db"));
    } else {
      store = Store(EphemeralStore::create());
    }
  }
  void put_row(uint8_t collection, uint64_t change_id, Bytes value, uint32_t account = kChangeLogAccount) {
    WriteBatch b;
    b.set(ValueClass::Any{'l', ChangeLogKey::serialize(change_id, account, collection)}, std::move(value));
    auto r = store.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  }
  SourceV016 source() { return over_change_log(store); }

  tw::testing::TempDir dir;
  Store store;
};

INSTANTIATE_TEST_SUITE_P(Stores, ChangeLog, ::testing::Values("memory", "sqlite"));

TEST(ChangeLogNoStore, ShareNotificationsAreNotLogRowsAndEmptyRangesReadNothing) {
  SourceV016 source = untouchable();
  for (uint64_t after : {uint64_t{0}, uint64_t{5}}) {
    auto rows = source.read_changes(kChangeLogAccount, LogKind::ShareNotification, after, 5, 10);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().error_class(), model::ErrorClass::Fatal);
    EXPECT_EQ(rows.error().message(), "share notifications are not change-id log rows");
  }
  auto last = source.change_log_query(kChangeLogAccount, LogKind::ShareNotification, 5);
  ASSERT_FALSE(last);
  EXPECT_EQ(last.error().message(), "share notifications are not change-id log rows");

  auto same = source.read_log(kChangeLogAccount, LogKind::Email, 5, 5, 10);
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->empty());
  auto above = source.read_changes(kChangeLogAccount, LogKind::Email, 6, 5, 10);
  ASSERT_TRUE(above);
  EXPECT_TRUE(above->empty());
  auto after_last = source.share_notifications(kChangeLogAccount, kMax, 10);
  ASSERT_TRUE(after_last);
  EXPECT_TRUE(after_last->empty());
  auto thread = source.changes_since(kChangeLogAccount, model::Collection::Thread, 0);
  ASSERT_TRUE(thread);
  EXPECT_EQ(*thread, model::CollectionChanges{});
}

TEST_P(ChangeLog, PagesHoldTheRangeAfterAfterUpToUpto) {
  for (uint64_t id = 1; id <= 5; ++id) put_row(0, id, change_set({id}, {}, {}));
  put_row(1, 3, change_set({99}, {}, {}));             // another collection
  put_row(0, 3, change_set({}, {}, {}), kChangeLogAccount + 1);  // another account
  SourceV016 src = source();
  struct Case {
    uint64_t after, upto, limit;
    std::vector<uint64_t> ids;
  } cases[] = {
      {1, 4, 10, {2, 3, 4}}, {1, 4, 2, {2, 3}}, {1, 4, 0, {2}}, {4, 5, 10, {5}}, {0, kMax, 5000, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    auto rows = src.read_changes(kChangeLogAccount, LogKind::Email, c.after, c.upto, c.limit);
    ASSERT_TRUE(rows) << rows.error().message();
    std::vector<uint64_t> ids;
    for (const auto& row : *rows) {
      ids.push_back(row.change_id);
      EXPECT_EQ(row.collection, 0);
      EXPECT_EQ(std::get<DecodedChangeSet>(row.content).inserted, std::vector<uint64_t>{row.change_id});
    }
    EXPECT_EQ(ids, c.ids) << c.after << ".." << c.upto << " limit " << c.limit;
  }
}

TEST_P(ChangeLog, RowsDecodeByCollectionAndAnEmptyValueHasNoData) {
  put_row(251, 1, Bytes{0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 2});
  put_row(251, 2, Bytes{});
  put_row(252, 1, Bytes{'a', 0, 'b', 0});
  SourceV016 src = source();
  auto ids = src.read_changes(kChangeLogAccount, LogKind::VanishedEmail, 0, 10, 10);
  ASSERT_TRUE(ids) << ids.error().message();
  ASSERT_EQ(ids->size(), 2u);
  EXPECT_EQ((*ids)[0].content,
            ChangeLogRow::Content(VanishedItems(std::vector<uint64_t>{9, (uint64_t{1} << 32) | 2})));
  EXPECT_EQ((*ids)[1].content, ChangeLogRow::Content(std::monostate{}));
  auto names = src.read_changes(kChangeLogAccount, LogKind::VanishedCalendar, 0, 10, 10);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->at(0).content, ChangeLogRow::Content(VanishedItems(std::vector<std::string>{"a", "b"})));
}

TEST_P(ChangeLog, ABadValueInTheThirdRowFailsThePage) {
  put_row(252, 10, Bytes{'a', 0});
  put_row(252, 11, Bytes{'b', 0});
  put_row(252, 12, Bytes{'c'});  // no closing zero byte
  put_row(252, 13, Bytes{'d', 0});
  put_row(0, 4, Bytes{1, 0, 0, 0, 0, 0, 0});  // promises one id, holds none
  SourceV016 src = source();
  struct Case {
    LogKind kind;
    const char* message;
  } cases[] = {
      {LogKind::VanishedCalendar, "invalid v0.16 data: changelog row 12 of VanishedCalendar for account 7"},
      {LogKind::Email, "invalid v0.16 data: changelog row 4 of Email for account 7"},
  };
  for (const auto& c : cases) {
    auto rows = src.read_changes(kChangeLogAccount, c.kind, 0, kMax, 10);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().error_class(), model::ErrorClass::Account);
    EXPECT_EQ(rows.error().message(), c.message);
  }
  auto before = src.read_changes(kChangeLogAccount, LogKind::VanishedCalendar, 0, 11, 10);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->size(), 2u);
}

TEST_P(ChangeLog, ModelRowsCarryItemsAndContainers) {
  put_row(4, 1, change_set({1}, {2}, {3}, {10}, {11}, {12}, {13}));
  put_row(4, 2, Bytes{});
  put_row(251, 3, Bytes{0, 0, 0, 0, 0, 0, 0, 9});
  put_row(252, 4, Bytes{'a', 0});
  put_row(254, 5, Bytes{'a', '/', 'b', 0, 0, 'a', '/', 'c', 0});
  SourceV016 src = source();
  auto files = src.read_log(kChangeLogAccount, LogKind::FileNode, 0, 10, 10);
  ASSERT_TRUE(files) << files.error().message();
  ASSERT_EQ(files->size(), 2u);
  const model::ChangeSet want{{1}, {2}, {3}, {10}, {11, 12}, {13}};
  EXPECT_EQ((*files)[0].changes, want);
  EXPECT_EQ((*files)[0].kind, LogKind::FileNode);
  EXPECT_EQ((*files)[1].changes, model::ChangeSet{});
  auto vanished = src.read_log(kChangeLogAccount, LogKind::VanishedEmail, 0, 10, 10);
  ASSERT_TRUE(vanished);
  EXPECT_EQ(vanished->at(0).changes.deleted, std::vector<uint64_t>{9});
  // Names travel in their stored order, the empty one included, and no ids.
  auto names = src.read_log(kChangeLogAccount, LogKind::VanishedCalendar, 0, 10, 10);
  ASSERT_TRUE(names) << names.error().message();
  EXPECT_EQ(*names, (std::vector<model::LogRow>{{4, LogKind::VanishedCalendar, {}, {"a"}}}));
  auto paths = src.read_log(kChangeLogAccount, LogKind::VanishedFileNode, 0, 10, 10);
  ASSERT_TRUE(paths) << paths.error().message();
  EXPECT_EQ(*paths, (std::vector<model::LogRow>{{5, LogKind::VanishedFileNode, {}, {"a/b", "", "a/c"}}}));
}

TEST_P(ChangeLog, LastChangeIdAtOrBelowTheBound) {
  for (uint64_t id : {3, 7, 12}) put_row(252, id, Bytes{'x'});  // values are not read
  put_row(252, 20, Bytes{}, kChangeLogAccount + 1);
  put_row(253, 1, Bytes{});
  SourceV016 src = source();
  struct Case {
    uint64_t bound;
    std::optional<uint64_t> last;
  } cases[] = {{12, 12}, {11, 7}, {2, std::nullopt}, {0, std::nullopt}, {kMax, 12}};
  for (const auto& c : cases) {
    auto last = src.change_log_query(kChangeLogAccount, LogKind::VanishedCalendar, c.bound);
    ASSERT_TRUE(last) << last.error().message();
    EXPECT_EQ(*last, c.last) << "bound " << c.bound;
  }
  put_row(252, 0, Bytes{});
  EXPECT_EQ(src.change_log_query(kChangeLogAccount, LogKind::VanishedCalendar, 0).value(), std::optional<uint64_t>(0));
  EXPECT_EQ(src.change_log_query(kChangeLogAccount, LogKind::Email, kMax).value(), std::nullopt);
}

TEST_P(ChangeLog, ChangesFoldToTheFirstAndLastKindOfEachDocument) {
  // Each case: the rows after the checkpoint, each listing document 5 in
  // one list (I inserted, U updated, D deleted).
  struct Case {
    const char* rows;
    const char* set;
  } cases[] = {
      {"IU", "inserted"}, {"ID", "deleted"}, {"DI", "inserted"}, {"UD", "deleted"},
      {"DU", "updated"},  {"UU", "updated"}, {"I", "inserted"},  {"D", "deleted"},
  };
  uint32_t account = 100;
  for (const auto& c : cases) {
    ++account;
    put_row(2, 1, change_set({6}, {}, {}), account);  // the checkpoint's own row is skipped
    uint64_t id = 1;
    for (const char* k = c.rows; *k; ++k) {
      const std::vector<uint64_t> doc{5};
      put_row(2, ++id, change_set(*k == 'I' ? doc : std::vector<uint64_t>{}, *k == 'U' ? doc : std::vector<uint64_t>{},
                                  *k == 'D' ? doc : std::vector<uint64_t>{}),
              account);
    }
    auto changes = source().changes_since(account, model::Collection::CalendarEvent, 1);
    ASSERT_TRUE(changes && *changes) << c.rows;
    const std::vector<uint32_t> five{5};
    EXPECT_EQ(changes->value().inserted, std::string(c.set) == "inserted" ? five : std::vector<uint32_t>{}) << c.rows;
    EXPECT_EQ(changes->value().updated, std::string(c.set) == "updated" ? five : std::vector<uint32_t>{}) << c.rows;
    EXPECT_EQ(changes->value().deleted, std::string(c.set) == "deleted" ? five : std::vector<uint32_t>{}) << c.rows;
  }
}

TEST_P(ChangeLog, ChangesTakeTheCollectionsListsAndLowIds) {
  // Deleted and inserted in one row: deletions merge first.
  put_row(4, 5, change_set({1, (uint64_t{3} << 32) | 2}, {}, {1, 2}, {30}, {}, {31}, {32}));
  put_row(4, 6, change_set({}, {(uint64_t{9} << 32) | 2}, {}));
  put_row(0, 6, change_set({4}, {}, {}, {40}, {41}, {}, {}));
  SourceV016 src = source();
  struct Case {
    model::Collection collection;
    model::CollectionChanges want;
  } cases[] = {
      {model::Collection::Email, {{4}, {}, {}}},
      {model::Collection::Mailbox, {{40}, {41}, {}}},
      {model::Collection::FileNode, {{1, 30}, {2, 31}, {32}}},  // 2: deleted, inserted, updated
      {model::Collection::Calendar, {}},
  };
  for (const auto& c : cases) {
    auto changes = src.changes_since(kChangeLogAccount, c.collection, 0);
    ASSERT_TRUE(changes && *changes) << model::collection_name(c.collection);
    EXPECT_EQ(**changes, c.want) << model::collection_name(c.collection);
  }
}

TEST_P(ChangeLog, AnEmptyRowIsATruncatedLogAndABadRowAnAccountError) {
  put_row(3, 2, change_set({1}, {}, {}));
  put_row(3, 3, Bytes{});
  put_row(3, 4, change_set({2}, {}, {}));
  put_row(2, 42, Bytes{3, 0, 0, 0, 0, 0, 0, 1});
  SourceV016 src = source();
  auto truncated = src.changes_since(kChangeLogAccount, model::Collection::ContactCard, 1);
  ASSERT_TRUE(truncated);
  EXPECT_EQ(*truncated, std::nullopt);
  auto from_after = src.changes_since(kChangeLogAccount, model::Collection::ContactCard, 3);
  ASSERT_TRUE(from_after && *from_after);  // the checkpoint's own empty row is skipped
  EXPECT_EQ((*from_after)->inserted, std::vector<uint32_t>{2});
  auto bad = src.changes_since(kChangeLogAccount, model::Collection::Calendar, 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().error_class(), model::ErrorClass::Account);
  EXPECT_EQ(bad.error().message(), "invalid v0.16 data: changelog row 42 of collection 2 for account 7");
}

TEST_P(ChangeLog, ChangesWrittenByTheStoreWriter) {
  auto write = [&](auto&& fill) {
    WriteBatch b;
    b.with_account_id(kChangeLogAccount).with_collection(9);
    fill(b);
    auto r = store.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  };
  write([](WriteBatch& b) {
    b.with_document_id(1).log_insert(2);
    b.with_document_id(2).log_insert(2);
  });
  SourceV016 src = source();
  auto checkpoint = src.change_log_query(kChangeLogAccount, LogKind::Calendar, kMax);
  ASSERT_TRUE(checkpoint && *checkpoint);
  write([](WriteBatch& b) {
    b.with_document_id(1).log_delete(2);
    b.with_document_id(2).log_update(2);
    b.with_document_id(3).log_insert(2);
  });
  write([](WriteBatch& b) {
    b.with_document_id(1).log_insert(2);
    b.with_document_id(3).log_delete(2);
  });
  auto changes = src.changes_since(kChangeLogAccount, model::Collection::CalendarEvent, **checkpoint);
  ASSERT_TRUE(changes && *changes) << (changes ? "" : changes.error().message());
  EXPECT_EQ(**changes, (model::CollectionChanges{{1}, {2}, {3}}));
  auto rows = src.read_log(kChangeLogAccount, LogKind::Calendar, **checkpoint, kMax, 10);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->at(1).changes.deleted, std::vector<uint64_t>{3});
  EXPECT_EQ(src.change_log_query(kChangeLogAccount, LogKind::Calendar, kMax).value(), rows->back().change_id);
}

TEST_P(ChangeLog, ShareNotificationsPageFromACheckpointAsStored) {
  put_row(9, 0, Bytes{0xAA});
  put_row(9, 4, Bytes{0x01, 0x02});
  put_row(9, 9, Bytes{});
  put_row(9, 3, Bytes{0xFF}, kChangeLogAccount + 1);
  SourceV016 src = source();
  struct Case {
    std::optional<uint64_t> after;
    uint32_t limit;
    std::vector<model::ShareNotificationRow> rows;
  } cases[] = {
      {std::nullopt, 10, {{0, {0xAA}}, {4, {0x01, 0x02}}, {9, {}}}},
      {0, 10, {{4, {0x01, 0x02}}, {9, {}}}},
      {std::nullopt, 0, {{0, {0xAA}}}},
      {4, 1, {{9, {}}}},
      {9, 10, {}},
  };
  for (const auto& c : cases) {
    auto rows = src.share_notifications(kChangeLogAccount, c.after, c.limit);
    ASSERT_TRUE(rows) << rows.error().message();
    EXPECT_EQ(*rows, c.rows) << c.after.value_or(kMax) << " limit " << c.limit;
  }
}

}  // namespace
}  // namespace source_v016
