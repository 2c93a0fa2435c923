#include <gtest/gtest.h>

#include "error_helpers.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/read_replica_store.h"
#include "v1/store/store.h"

namespace v1::store {
namespace {

// A scripted SQL back end: answers reads with its name, or fails.
class Scripted final : public Backend {
 public:
  Scripted(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  std::optional<trc::StoreEvent> fail;

  StoreKind kind() const override { return StoreKind::Postgres; }
  Result<bool> get(uint8_t, ByteView, const ValueFn& found) override {
    log_.push_back(name_);
    if (fail) return std::unexpected(Error(*fail));
    const Bytes value(name_.begin(), name_.end());
    if (auto r = found(value); !r) return std::unexpected(std::move(r.error()));
    return true;
  }
  Result<bool> exists(uint8_t, ByteView) override { return true; }
  Result<int64_t> get_counter(uint8_t, ByteView) override { return 0; }
  Result<void> delete_range(uint8_t, ByteView, ByteView) override {
    log_.push_back(name_ + " delete");
    return {};
  }
  Result<void> iterate(const IterateParams&, const ScanFn&) override { return {}; }
  Result<void> write(const BatchChunk&, AssignedIds&) override {
    log_.push_back(name_ + " write");
    return {};
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

struct Fixture {
  std::vector<std::string> log;
  std::shared_ptr<Scripted> primary = std::make_shared<Scripted>("p", log);
  std::vector<std::shared_ptr<Scripted>> replicas{std::make_shared<Scripted>("r0", log),
                                                  std::make_shared<Scripted>("r1", log),
                                                  std::make_shared<Scripted>("r2", log)};
  Store store() {
    std::vector<std::shared_ptr<Backend>> r(replicas.begin(), replicas.end());
    return Store(*SqlReadReplicaStore::create(primary, r));
  }
  std::optional<std::string> read(const Store& s) {
    auto r = s.get_value<std::string>(RawKey{{1}, 'p'},
                                      [](ByteView, ByteView v) -> Result<std::string> { return std::string(v.begin(), v.end()); });
    if (!r) return "error:" + testing::event_name(r.error());
    return *r;
  }
};

TEST(ReadReplicas, RoundRobinWithPrimaryFallback) {
  Fixture f;
  Store s = f.store();
  EXPECT_EQ(s.kind(), StoreKind::SqlReadReplicas);
  f.replicas[1]->fail = trc::StoreEvent::PostgresqlError;
  EXPECT_EQ(f.read(s), "r0");
  EXPECT_EQ(f.read(s), "p");
  EXPECT_EQ(f.read(s), "r2");
  EXPECT_EQ(f.read(s), "r0");
  EXPECT_EQ(f.log, (std::vector<std::string>{"r0", "r1", "p", "r2", "r0"}));
}

TEST(ReadReplicas, AssertionFailuresAndDoubleFailures) {
  Fixture f;
  Store s = f.store();
  f.replicas[0]->fail = trc::StoreEvent::AssertValueFailed;
  EXPECT_EQ(f.read(s), "error:store.assert-value-failed");
  EXPECT_EQ(f.log, (std::vector<std::string>{"r0"}));
  f.replicas[1]->fail = trc::StoreEvent::PostgresqlError;
  f.primary->fail = trc::StoreEvent::MysqlError;
  EXPECT_EQ(f.read(s), "error:store.mysql-error");  // the primary's error
}

TEST(ReadReplicas, WritesAndDeletesGoToThePrimaryOnly) {
  Fixture f;
  Store s = f.store();
  ASSERT_TRUE(s.delete_range(RawKey{{1}, 't'}, RawKey{{2}, 't'}));
  WriteBatch b;
  ASSERT_TRUE(s.commit(b));
  EXPECT_EQ(f.log, (std::vector<std::string>{"p delete", "p write"}));
  EXPECT_EQ(f.read(s), "r0");  // the counter did not move
  EXPECT_EQ(testing::event_name(s.query("SELECT 1", {}).error()), "store.not-supported");
}

TEST(ReadReplicas, Construction) {
  std::vector<std::string> log;
  auto p = std::make_shared<Scripted>("p", log);
  EXPECT_FALSE(SqlReadReplicaStore::create(p, {}));
  EXPECT_FALSE(SqlReadReplicaStore::create(p, {EphemeralStore::create()}));
}

}  // namespace
}  // namespace v1::store
