#include "adapter_v1/store_error.h"

#include <string>
#include <utility>
#include <vector>

#include "v1/trc/event_type.h"

namespace adapter_v1 {
namespace {

using model::Error;
using model::ErrorClass;
using v1::trc::EventType;
using v1::trc::Key;
using v1::trc::RegistryEvent;
using v1::trc::StoreEvent;

// A FoundationDB failure whose first `code` pair names a transaction too
// large or too old to commit: the batch is split and written again.
bool is_batch_too_large_code(const v1::trc::Error& error) {
  for (const auto& [key, value] : error.event().keys) {
    if (key != Key::Code) continue;
    if (const auto* u = std::get_if<1>(&value.variant())) return *u == 2101 || *u == 2103;
    if (const auto* i = std::get_if<2>(&value.variant())) return *i == 2101 || *i == 2103;
    return false;
  }
  return false;
}

ErrorClass class_of_v1_error(const v1::trc::Error& error, bool batch_codes) {
  const EventType event = error.event_type();
  for (EventType account : {EventType(StoreEvent::DataCorruption), EventType(StoreEvent::DecompressError),
                            EventType(StoreEvent::DeserializeError), EventType(StoreEvent::NotFound),
                            EventType(RegistryEvent::DeserializationError)}) {
    if (event == account) return ErrorClass::Account;
  }
  if (event == EventType(StoreEvent::NotConfigured) || event == EventType(StoreEvent::NotSupported)) {
    return ErrorClass::Fatal;
  }
  if (batch_codes && event == EventType(StoreEvent::FoundationdbError) && is_batch_too_large_code(error)) {
    return ErrorClass::BatchTooLarge;
  }
  return ErrorClass::Transient;
}

// The source-file locations an error names (causedBy) help a developer,
// not an operator: they are left out of the message.
std::string operator_text(v1::trc::Error& error) {
  std::erase_if(error.event().keys, [](const auto& pair) { return pair.first == Key::CausedBy; });
  return error.to_string();
}

}  // namespace

Error from_v1_store(v1::trc::Error error) {
  const ErrorClass cls = class_of_v1_error(error, true);
  return Error(cls, operator_text(error));
}

Error from_v1_trc(v1::trc::Error error) {
  for (auto& [key, value] : error.event().keys) {
    if (key == Key::Value) {
      value = v1::trc::Value::none();
      break;
    }
  }
  const ErrorClass cls = class_of_v1_error(error, false);
  return Error(cls, operator_text(error));
}

}  // namespace adapter_v1
