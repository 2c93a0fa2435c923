#include "adapter_v016/store_error.h"

#include <utility>
#include <vector>

#include "v016/trc/event_type.h"

namespace adapter_v016 {
namespace {

using v016::trc::EventType;
using v016::trc::RegistryEvent;
using v016::trc::StoreEvent;

model::ErrorClass class_of(EventType event) {
  for (EventType account : {EventType(StoreEvent::DataCorruption), EventType(StoreEvent::DecompressError),
                            EventType(StoreEvent::DeserializeError), EventType(StoreEvent::NotFound),
                            EventType(RegistryEvent::DeserializationError)}) {
    if (event == account) return model::ErrorClass::Account;
  }
  if (event == EventType(StoreEvent::NotConfigured) || event == EventType(StoreEvent::NotSupported)) {
    return model::ErrorClass::Fatal;
  }
  return model::ErrorClass::Transient;
}

}  // namespace

model::Error into_model_error(v016::trc::Error error) {
  for (auto& [key, value] : error.event().keys) {
    if (key == v016::trc::Key::Value) {
      value = v016::trc::Value::none();
      break;
    }
  }
  // Source-file locations (causedBy) are for developers, not for the operator.
  std::erase_if(error.event().keys, [](const auto& pair) { return pair.first == v016::trc::Key::CausedBy; });
  return model::Error(class_of(error.event_type()), error.to_string());
}

}  // namespace adapter_v016
