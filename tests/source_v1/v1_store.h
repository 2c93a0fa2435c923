// SQLite version 1 stores for the source adapter's tests, filled through the
// store's own write operations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/codec/fixed.h"
#include "support/temp_dir.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "v1/store/subspace.h"
#include "v1/store/write_batch.h"

namespace source_v1::test_support {

class V1Store : public ::testing::Test {
 protected:
  void SetUp() override {
    v1::store::sqlite::SqliteSettings s;
    s.path = (dir_ / "v1.sqlite").string();
    s.pool_workers = 2;
    auto opened = v1::store::sqlite::SqliteStore::open(s);
    ASSERT_TRUE(opened) << opened.error();
    auto tables = (*opened)->create_tables();
    ASSERT_TRUE(tables) << tables.error().to_string();
    store_ = v1::store::Store(*opened);
  }

  void commit(v1::store::WriteBatch& batch) {
    auto done = store_.commit(batch);
    ASSERT_TRUE(done) << done.error().to_string();
  }

  // Adds `delta` to the counter under `key` (subspace "n").
  void add_counter(v1::store::Bytes key, int64_t delta) {
    v1::store::WriteBatch b;
    b.push_value(v1::store::Raw{std::move(key), v1::store::kSubspaceCounter}, v1::store::OpAdd{delta}, 8);
    commit(b);
  }

  // A change counter key: [0x01][account:4be][log collection].
  static v1::store::Bytes change_counter_key(uint32_t account, uint8_t log_collection) {
    v1::store::Bytes key{0x01};
    platform::codec::put_fixed_be<uint32_t>(key, account);
    key.push_back(log_collection);
    return key;
  }

  // Stores an Account registry record of object id `id`.
  void put_account(uint64_t id) {
    v1::store::Bytes key;
    platform::codec::put_fixed_be<uint16_t>(key, 0);
    platform::codec::put_fixed_be<uint64_t>(key, id);
    v1::store::WriteBatch b;
    b.set(v1::store::Raw{std::move(key), v1::store::registry_object_subspace(0)}, v1::store::Bytes{0x01});
    commit(b);
  }

  tw::testing::TempDir dir_;
  v1::store::Store store_;
};

}  // namespace source_v1::test_support
