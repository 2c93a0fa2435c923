// A version 1 registry on an SQLite file in a temporary directory, with
// records written behind the registry's back (so invalid and undecodable
// settings can be stored), for the tests of the settings readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/json/json.h"
#include "support/temp_dir.h"
#include "v1/registry/object.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/registry.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "v1/store/write_batch.h"

namespace v1::store::test_support {

struct SettingsRegistry {
  explicit SettingsRegistry(Registry::Settings settings = {})
      : store(tw::testing::open_sqlite_with_tables<sqlite::SqliteStore>(dir / "store.sqlite")), registry(store, std::move(settings)) {}

  // Stores `value` as the record of (kind, id), unchecked.
  void put_bytes(uint16_t kind, uint64_t id, Bytes value) {
    WriteBatch b;
    b.set(registry::object_class(kind, id), std::move(value));
    ASSERT_TRUE(store.commit(b));
  }
  void put(const v1::registry::Object& object, uint64_t id) { put_bytes(object.object_type().id(), id, object.encode()); }
  template <class T>
  void put_singleton(T record) {
    put(v1::registry::Object::from(std::move(record)), v1::registry::ObjectType::kSingletonId);
  }

  // Stores the object of `kind` read from its JSON form.
  void put_json(uint16_t kind, uint64_t id, std::string_view json) {
    auto value = platform::json::parse(json);
    ASSERT_TRUE(value) << json;
    auto object = v1::registry::json::deserialize_object(v1::registry::ObjectType(kind), *value);
    ASSERT_TRUE(object) << json;
    put(*object, id);
  }
  void put_json_singleton(uint16_t kind, std::string_view json) {
    put_json(kind, v1::registry::ObjectType::kSingletonId, json);
  }

  registry::Bootstrap bootstrap() { return registry::Bootstrap(registry); }

  tw::testing::TempDir dir;
  Store store;
  Registry registry;
};

}  // namespace v1::store::test_support
