// The id-keyed global listings over in-memory and SQLite stores: page
// bounds, cursors, budgets, and rows with malformed keys.
#include "source_v016/global_rows.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "support/temp_dir.h"
#include "v016/registry/object.h"
#include "v016/registry/schema.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace source_v016 {
namespace {

using model::GlobalCursor;
using support::hex;
using v016::store::Bytes;
using v016::store::EphemeralStore;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::WriteBatch;

Bytes be(uint64_t id, std::size_t zeros = 0) {
  Bytes out(zeros, 0);
  for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(id >> s));
  return out;
}

std::vector<uint64_t> ids(const std::vector<GlobalRow>& rows) {
  std::vector<uint64_t> out;
  for (const auto& r : rows) out.push_back(r.first);
  return out;
}

class GlobalRowsTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "sqlite") {
      store = Store(tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(dir / "data.db"));
    } else {
      store = Store(EphemeralStore::create());
    }
  }
  void put(uint8_t subspace, Bytes key, Bytes value = {0x01}) {
    WriteBatch b;
    b.set(ValueClass::Any{subspace, std::move(key)}, std::move(value));
    auto r = store.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  }

  tw::testing::TempDir dir;
  Store store;
};

INSTANTIATE_TEST_SUITE_P(Stores, GlobalRowsTest, ::testing::Values("memory", "sqlite"));

TEST_P(GlobalRowsTest, QueuedMessagePagesFollowTheirCursor) {
  for (uint64_t id : {40, 41, 42, 43}) put('e', be(id), Bytes{static_cast<uint8_t>(id)});
  struct Case {
    std::optional<Bytes> cursor;
    uint64_t page_size;
    std::vector<uint64_t> ids;
    std::optional<Bytes> next;
  } cases[] = {
      {std::nullopt, 2, {40, 41}, be(41)},
      {be(41), 10, {42, 43}, std::nullopt},  // the scan begins at id 42
      {be(41), 2, {42, 43}, be(43)},          // a full page always has a next cursor
      {be(43), 2, {}, std::nullopt},
      {std::nullopt, 0, {40}, be(40)},
      {hex("FFFFFFFFFFFFFFFF"), 5, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto page = queued_message_rows(store, c.cursor, c.page_size);
    ASSERT_TRUE(page) << page.error().to_string();
    EXPECT_EQ(ids(page->rows), c.ids);
    EXPECT_EQ(page->next, c.next);
  }
  auto first = queued_message_rows(store, be(41), 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rows.at(0).second, Bytes{42});
  for (std::size_t size : {0, 7, 9, 16}) {
    auto bad = queued_message_rows(Store(), Bytes(size, 0), 5);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), "fatal error: invalid global cursor");
  }
}

TEST_P(GlobalRowsTest, MalformedKeysNeitherCountNorEndTheListing) {
  // Keys of 9 bytes between the messages 1 and 2, and of 17 between tasks.
  put('e', be(1));
  for (uint8_t k = 0; k < 5; ++k) put('e', support::concat(be(1), {k}));
  put('e', be(2));
  put('e', be(3));
  put('f', be(1, 8));
  for (uint8_t k = 0; k < 5; ++k) put('f', support::concat(be(1, 8), {k}));
  put('f', be(2, 8));
  put('f', support::concat(be(1), be(5)));  // a non-zero leading word
  for (uint64_t page_size : {1, 2, 3}) {
    std::optional<Bytes> cursor;
    std::vector<uint64_t> messages;
    for (int pages = 0; pages < 10; ++pages) {
      auto page = queued_message_rows(store, cursor, page_size);
      ASSERT_TRUE(page) << page.error().to_string();
      for (auto id : ids(page->rows)) messages.push_back(id);
      cursor = page->next;
      if (!cursor) break;
    }
    EXPECT_EQ(messages, (std::vector<uint64_t>{1, 2, 3})) << "page size " << page_size;
  }
  auto tasks = task_rows(store, std::nullopt, 2);
  ASSERT_TRUE(tasks) << tasks.error().to_string();
  EXPECT_EQ(ids(tasks->rows), (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(tasks->next, be(2));
  auto after = task_rows(store, be(2), 2);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->rows.empty()) << "a task under a non-zero leading word is not listed";
}

TEST(GlobalCursorCodec, FixedFormsAndRoundTrip) {
  auto decode = [](const std::optional<Bytes>& b) -> std::optional<GlobalCursor> {
    auto c = b ? GlobalCursor::decode(std::span<const uint8_t>(*b)) : GlobalCursor::decode(std::nullopt);
    if (!c) return std::nullopt;
    return *c;
  };
  const GlobalCursor c{1, 16, 32};
  EXPECT_EQ(c.encode(), hex("01 03 0000000000000010 0000000000000020"));
  EXPECT_EQ(decode(c.encode()), c);
  EXPECT_EQ(decode(hex("00 01 0000000000000007 0000000000000000")), (GlobalCursor{0, 7, std::nullopt}));
  EXPECT_EQ(decode(hex("01 0000000000000009")), (GlobalCursor{1, std::nullopt, 9}));
  EXPECT_EQ(decode(std::nullopt), GlobalCursor{});
  for (const char* bad : {"02 0000000000000009", "00 04 0000000000000000 0000000000000000", "00", "0000000000000000"}) {
    EXPECT_EQ(decode(hex(bad)), std::nullopt) << bad;
  }
}

TEST_P(GlobalRowsTest, TelemetryReadsSpansThenMetricsAndResumesBehindAWindow) {
  const uint64_t span = 0x2932E0000000 + 5;
  for (uint64_t id : {span, span + 1}) put('o', be(id));
  for (uint64_t id : {3, 4}) put('x', be(id));
  auto first = telemetry_rows(store, store, std::nullopt, 3);
  ASSERT_TRUE(first) << first.error().to_string();
  EXPECT_EQ(ids(first->spans), (std::vector<uint64_t>{span, span + 1}));
  EXPECT_EQ(ids(first->metrics), std::vector<uint64_t>{3});
  EXPECT_EQ(first->next, (GlobalCursor{1, span + 1, 3}.encode()));
  EXPECT_EQ(first->resume, std::nullopt);

  auto last = telemetry_rows(store, store, first->next, 3);
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->spans.empty());
  EXPECT_EQ(ids(last->metrics), std::vector<uint64_t>{4});
  EXPECT_EQ(last->next, std::nullopt);
  // The span position moves back by its window; the metric one is dropped.
  EXPECT_EQ(last->resume, (GlobalCursor{0, 6, std::nullopt}.encode()));

  auto bad = telemetry_rows(store, store, hex("00 0000000000000000 00"), 3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "fatal error: invalid global cursor");
}

}  // namespace
}  // namespace source_v016

namespace source_v016 {
namespace {

namespace schema = v016::registry::schema;

class PendingReportsTest : public GlobalRowsTest {
 protected:
  template <class Report>
  void put_report(const char* kind, uint64_t id, bool decodable = true) {
    const uint16_t type = v016::registry::ObjectType::parse(kind)->id();
    WriteBatch b;
    b.set(v016::store::RegistryClass::Object{type, id},
          decodable ? v016::registry::Object::from(Report{}).encode() : hex("7F"));
    auto r = store.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  }
};

INSTANTIATE_TEST_SUITE_P(Stores, PendingReportsTest, ::testing::Values("memory", "sqlite"));

TEST_P(PendingReportsTest, NothingPendingGivesAnEmptyPageWithAResumeCursor) {
  auto page = pending_report_rows(store, std::nullopt, 10);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_TRUE(page->records.empty());
  EXPECT_EQ(page->next, std::nullopt);
  EXPECT_EQ(page->resume, hex("00 00 0000000000000000 0000000000000000"));
}

TEST_P(PendingReportsTest, DmarcThenTlsPageByPage) {
  for (uint64_t id : {1, 2, 3}) put_report<schema::DmarcInternalReport>("DmarcInternalReport", id, id != 2);
  put_report<schema::TlsInternalReport>("TlsInternalReport", 5);
  std::vector<std::pair<uint8_t, uint64_t>> read;
  std::vector<model::ReportItem> items;
  std::optional<Bytes> cursor;
  std::optional<Bytes> resume;
  for (int pages = 0; pages < 10; ++pages) {
    auto page = pending_report_rows(store, cursor, 1);
    ASSERT_TRUE(page) << page.error().to_string();
    for (const auto& r : page->records) read.emplace_back(r.kind, r.id);
    items.insert(items.end(), page->items.begin(), page->items.end());
    if (pages == 0) {
      EXPECT_EQ(page->next, (GlobalCursor{0, 1, std::nullopt}.encode()));
    }
    cursor = page->next;
    resume = page->resume;
    if (!cursor) break;
  }
  EXPECT_EQ(read, (std::vector<std::pair<uint8_t, uint64_t>>{{0, 1}, {0, 3}, {1, 5}}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].message, "undecodable v0.16 DmarcInternalReport, not migrated");
  EXPECT_EQ(items[0].object, model::ReportObject::named("DmarcInternalReport", 2));
  EXPECT_EQ(items[0].severity, model::Severity::Warning);
  EXPECT_EQ(resume, (GlobalCursor{0, 3, 5}.encode()));

  // A later read from the resume cursor finds only what was stored since.
  put_report<schema::TlsInternalReport>("TlsInternalReport", 6);
  auto later = pending_report_rows(store, resume, 10);
  ASSERT_TRUE(later);
  ASSERT_EQ(later->records.size(), 1u);
  EXPECT_EQ(later->records[0].id, 6u);
  // A cursor naming part 1 skips the DMARC reports.
  auto tls = pending_report_rows(store, GlobalCursor{1, std::nullopt, std::nullopt}.encode(), 10);
  ASSERT_TRUE(tls);
  ASSERT_EQ(tls->records.size(), 2u);
  EXPECT_EQ(tls->records[0].kind, 1);
}

}  // namespace
}  // namespace source_v016
