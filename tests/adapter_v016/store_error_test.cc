// Version 0.16 store errors as model errors: the class follows the event,
// and stored bytes never reach the message.
#include "adapter_v016/store_error.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v016/trc/event_type.h"

namespace adapter_v016 {
namespace {

using v016::trc::StoreEvent;

TEST(V016StoreError, EventsDecideTheClass) {
  struct Case {
    v016::trc::EventType event;
    model::ErrorClass cls;
  } cases[] = {
      {StoreEvent::DataCorruption, model::ErrorClass::Account},
      {StoreEvent::DecompressError, model::ErrorClass::Account},
      {StoreEvent::DeserializeError, model::ErrorClass::Account},
      {StoreEvent::NotFound, model::ErrorClass::Account},
      {v016::trc::RegistryEvent::DeserializationError, model::ErrorClass::Account},
      {StoreEvent::NotConfigured, model::ErrorClass::Fatal},
      {StoreEvent::NotSupported, model::ErrorClass::Fatal},
      {StoreEvent::SqliteError, model::ErrorClass::Transient},
      {StoreEvent::FoundationdbError, model::ErrorClass::Transient},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(v016::trc::Error(c.event).to_string());
    EXPECT_EQ(into_model_error(v016::trc::Error(c.event)).error_class(), c.cls);
  }
}

TEST(V016StoreError, StoredBytesNeverReachTheMessage) {
  const auto secret = support::text_bytes("SECRETBYTES");
  auto e = v016::trc::Error(StoreEvent::DataCorruption)
               .ctx(v016::trc::Key::Value, v016::trc::Value::from_bytes(secret))
               .caused_by("here");
  const model::Error m = into_model_error(std::move(e));
  EXPECT_EQ(m.message().find("SECRET"), std::string::npos) << m.message();
  // Nor does the source-file location of the error: it is for developers.
  EXPECT_EQ(m.message().find("causedBy"), std::string::npos) << m.message();
}

}  // namespace
}  // namespace adapter_v016
