// Version 1 store errors as model errors, for the target (from_v1_store)
// and for a version 1 source (from_v1_trc).
#include "adapter_v1/store_error.h"

#include <gtest/gtest.h>

#include "v1/trc/event_type.h"

namespace adapter_v1 {
namespace {

using model::ErrorClass;
using v1::trc::Error;
using v1::trc::EventType;
using v1::trc::Key;
using v1::trc::StoreEvent;
using V = v1::trc::Value;

Error of(EventType type) { return Error(type); }
Error fdb_with(V code) {
  Error e(EventType(StoreEvent::FoundationdbError));
  e.ctx(Key::Code, std::move(code));
  return e;
}
Error fdb_with(V first, V second) {
  Error e = fdb_with(std::move(first));
  e.ctx(Key::Code, std::move(second));
  return e;
}

TEST(V1StoreErrorTest, ClassesByEventType) {
  struct Case {
    const char* event;
    ErrorClass store;
    ErrorClass source;
  };
  const Case cases[] = {
      {"store.data-corruption", ErrorClass::Account, ErrorClass::Account},
      {"store.decompress-error", ErrorClass::Account, ErrorClass::Account},
      {"store.deserialize-error", ErrorClass::Account, ErrorClass::Account},
      {"store.not-found", ErrorClass::Account, ErrorClass::Account},
      {"registry.deserialization-error", ErrorClass::Account, ErrorClass::Account},
      {"store.not-configured", ErrorClass::Fatal, ErrorClass::Fatal},
      {"store.not-supported", ErrorClass::Fatal, ErrorClass::Fatal},
      {"store.sqlite-error", ErrorClass::Transient, ErrorClass::Transient},
      {"store.foundationdb-error", ErrorClass::Transient, ErrorClass::Transient},
      {"acme.auth-valid", ErrorClass::Transient, ErrorClass::Transient},
  };
  for (const auto& c : cases) {
    auto type = EventType::try_parse(c.event);
    ASSERT_TRUE(type) << c.event;
    EXPECT_EQ(from_v1_store(of(*type)).error_class(), c.store) << c.event;
    EXPECT_EQ(from_v1_trc(of(*type)).error_class(), c.source) << c.event;
  }
}

TEST(V1StoreErrorTest, FoundationDbCodesAskForSmallerBatchesOnlyWhenWriting) {
  EXPECT_EQ(from_v1_store(fdb_with(V::uint(2101))).error_class(), ErrorClass::BatchTooLarge);
  EXPECT_EQ(from_v1_store(fdb_with(V::sint(2103))).error_class(), ErrorClass::BatchTooLarge);
  EXPECT_EQ(from_v1_trc(fdb_with(V::uint(2101))).error_class(), ErrorClass::Transient);
  EXPECT_EQ(from_v1_store(fdb_with(V::uint(2102))).error_class(), ErrorClass::Transient);
  EXPECT_EQ(from_v1_store(fdb_with(V::string("2101"))).error_class(), ErrorClass::Transient);
  // Only the first code counts.
  EXPECT_EQ(from_v1_store(fdb_with(V::uint(1020), V::uint(2101))).error_class(), ErrorClass::Transient);
}

TEST(V1StoreErrorTest, MessagesNameNoSourceFileLocation) {
  for (auto convert : {&from_v1_store, &from_v1_trc}) {
    Error e(EventType(StoreEvent::SqliteError));
    e.ctx(Key::Reason, V::string("file is not a database"));
    const auto message = convert(std::move(e).caused_by("src/v1/store/sqlite/pool.cc:42")).message();
    EXPECT_NE(message.find("reason = file is not a database"), std::string::npos) << message;
    EXPECT_EQ(message.find("causedBy"), std::string::npos) << message;
    EXPECT_EQ(message.find("pool.cc"), std::string::npos) << message;
  }
}

TEST(V1StoreErrorTest, MessagesAndTheHiddenStoredValue) {
  Error e(EventType(StoreEvent::DataCorruption));
  e.ctx(Key::Key, V::string("k")).ctx(Key::Value, V::string("secret-bytes")).ctx(Key::Value, V::string("second"));
  Error copy(EventType(StoreEvent::DataCorruption));
  copy.ctx(Key::Key, V::string("k")).ctx(Key::Value, V::string("secret-bytes")).ctx(Key::Value, V::string("second"));
  const auto written = from_v1_store(std::move(e));
  const auto read = from_v1_trc(std::move(copy));
  EXPECT_NE(written.message().find("secret-bytes"), std::string::npos) << written.message();
  EXPECT_EQ(read.message().find("secret-bytes"), std::string::npos) << read.message();
  EXPECT_NE(read.message().find("(null)"), std::string::npos) << read.message();
  EXPECT_NE(read.message().find("second"), std::string::npos) << read.message();
  EXPECT_NE(written.message().find("(store.data-corruption)"), std::string::npos) << written.message();
  // No context: the message ends with the event name's parenthesis.
  const auto bare = from_v1_store(of(EventType(StoreEvent::NotFound)));
  ASSERT_FALSE(bare.message().empty());
  EXPECT_EQ(bare.message().back(), ')');
}

}  // namespace
}  // namespace adapter_v1
