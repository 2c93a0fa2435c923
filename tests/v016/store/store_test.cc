#include "v016/store/store.h"

#include <gtest/gtest.h>

#include "error_helpers.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/sql_read_replica_store.h"

namespace v016::store {
namespace {

using testing::context_keys;
using testing::event_name;

const ValueKey kKey{1, 2, 3, ValueClass::Property{50}};

IterateParams everything() {
  return IterateParams::range(ValueKey{0, 0, 0, ValueClass::Any{'t', {}}}, ValueKey{0, 0, 0, ValueClass::Any{'t', {0xFF}}});
}

TEST(StoreTest, UnconfiguredStoreFailsEveryOperation) {
  const Store store;
  EXPECT_EQ(store.kind(), StoreKind::None);
  const std::vector<std::string> one_cause = {"causedBy"};
  for (const Error& e : {store.get_archive(kKey).error(), store.exists(kKey).error(), store.get_counter(kKey).error(),
                         store.delete_range(kKey, kKey).error()}) {
    EXPECT_EQ(event_name(e), "store.not-configured");
    EXPECT_EQ(context_keys(e), one_cause);
  }
  int calls = 0;
  auto scan = store.iterate(everything(), [&](ByteView, ByteView) -> Result<bool> { return ++calls, true; });
  ASSERT_FALSE(scan);
  EXPECT_EQ(event_name(scan.error()), "store.not-configured");
  EXPECT_EQ(context_keys(scan.error()), one_cause);
  EXPECT_EQ(calls, 0);
  auto write = store.write({}, {});
  ASSERT_FALSE(write);
  EXPECT_EQ(event_name(write.error()), "store.not-configured");
  EXPECT_TRUE(context_keys(write.error()).empty());
  auto query = store.query("SELECT 1", {});
  ASSERT_FALSE(query);
  EXPECT_EQ(event_name(query.error()), "store.not-supported");
}

TEST(StoreTest, InMemoryStoresRefuseLookupQueries) {
  const Store store(EphemeralStore::create());
  auto r = store.query("SELECT 1", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.not-supported");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"causedBy"}));
}

TEST(StoreTest, MissingBackEndsNameThemselves) {
  const Store store(std::make_shared<UnavailableBackend>(StoreKind::RocksDb));
  EXPECT_EQ(store.kind(), StoreKind::RocksDb);
  auto r = store.exists(kKey);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.not-supported");
  EXPECT_EQ(testing::text_of(r.error(), trc::Key::Details), "the RocksDB back end of the version 0.16 store is not yet available");
}

// A back end that records the reads it is asked for and answers with a
// programmed failure or the in-memory store's answer.
class ScriptedBackend final : public Backend {
 public:
  explicit ScriptedBackend(std::vector<int>* log, int id) : log_(log), id_(id) {}
  std::optional<trc::StoreEvent> fail_with;
  std::shared_ptr<EphemeralStore> data = EphemeralStore::create();

  StoreKind kind() const override { return StoreKind::PostgreSql; }
  Result<bool> get_value(uint8_t s, ByteView k, const ValueReader& r) override {
    log_->push_back(id_);
    if (fail_with) return std::unexpected(Error(*fail_with));
    return data->get_value(s, k, r);
  }
  Result<bool> exists(uint8_t s, ByteView k) override {
    log_->push_back(id_);
    if (fail_with) return std::unexpected(Error(*fail_with));
    return data->exists(s, k);
  }
  Result<int64_t> get_counter(uint8_t s, ByteView k) override {
    log_->push_back(id_);
    if (fail_with) return std::unexpected(Error(*fail_with));
    return data->get_counter(s, k);
  }
  Result<void> delete_range(uint8_t s, ByteView l, ByteView u) override {
    log_->push_back(id_);
    return data->delete_range(s, l, u);
  }
  Result<void> iterate(const ScanRange& range, const IterateCallback& cb) override {
    log_->push_back(id_);
    if (fail_with) return std::unexpected(Error(*fail_with));
    return data->iterate(range, cb);
  }
  Result<CommittedIds> write(std::span<const uint32_t> c, std::span<const Operation> ops) override {
    log_->push_back(id_);
    return data->write(c, ops);
  }

 private:
  std::vector<int>* log_;
  int id_;
};

class ReplicaTest : public ::testing::Test {
 protected:
  std::vector<int> log;
  std::shared_ptr<ScriptedBackend> primary = std::make_shared<ScriptedBackend>(&log, 0);
  std::vector<std::shared_ptr<ScriptedBackend>> replicas = {std::make_shared<ScriptedBackend>(&log, 1),
                                                            std::make_shared<ScriptedBackend>(&log, 2),
                                                            std::make_shared<ScriptedBackend>(&log, 3)};
  Store store = make();

  Store make() {
    std::vector<Store> r;
    for (auto& b : replicas) r.emplace_back(b);
    return Store(std::make_shared<SqlReadReplicaStore>(Store(primary), std::move(r)));
  }
};

TEST_F(ReplicaTest, ReadsRotateOverTheReplicas) {
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(store.exists(kKey));
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(ReplicaTest, ReplicaAnswersAreFinal) {
  WriteBatch b;
  b.with_account_id(1).with_collection(2).with_document_id(3).set(ValueClass::Property{50}, {1});
  ASSERT_TRUE(store.commit(b));  // reaches the primary only
  EXPECT_EQ(log, (std::vector<int>{0}));
  log.clear();
  // The replica holds nothing and answers none; the primary is not asked.
  EXPECT_FALSE(*store.get_bytes(RawKey{kKey.subspace(), kKey.serialize()}));
  EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST_F(ReplicaTest, FailedReplicaFallsBackToThePrimary) {
  replicas[0]->fail_with = trc::StoreEvent::PostgresqlError;
  primary->data = replicas[1]->data;
  auto r = store.get_counter(kKey);
  ASSERT_TRUE(r);
  EXPECT_EQ(log, (std::vector<int>{1, 0}));

  primary->fail_with = trc::StoreEvent::MysqlError;
  replicas[1]->fail_with = trc::StoreEvent::PostgresqlError;
  log.clear();
  auto both = store.exists(kKey);  // replica 2 fails, then the primary fails
  EXPECT_EQ(log, (std::vector<int>{2, 0}));
  ASSERT_FALSE(both);
  EXPECT_EQ(event_name(both.error()), "store.mysql-error");
  EXPECT_EQ(context_keys(both.error()), (std::vector<std::string>{"causedBy"}));
}

TEST_F(ReplicaTest, AssertionFailureOfTheReplicaIsFinal) {
  replicas[0]->fail_with = trc::StoreEvent::AssertValueFailed;
  auto r = store.exists(kKey);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.assert-value-failed");
  EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST_F(ReplicaTest, FailedScanRunsAgainOnThePrimary) {
  replicas[0]->fail_with = trc::StoreEvent::PostgresqlError;
  ASSERT_TRUE(store.iterate(everything(), [](ByteView, ByteView) -> Result<bool> { return true; }));
  EXPECT_EQ(log, (std::vector<int>{1, 0}));
  log.clear();
  ASSERT_TRUE(store.delete_range(RawKey{'t', {}}, RawKey{'t', {1}}));
  EXPECT_EQ(log, (std::vector<int>{0}));
  auto q = store.query("SELECT 1", {});
  ASSERT_FALSE(q);
  EXPECT_EQ(event_name(q.error()), "store.not-supported");
}

}  // namespace
}  // namespace v016::store
