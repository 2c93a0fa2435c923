// One structured log event: level, target (the module it concerns), message,
// named fields and the emitting module's path.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/log/level.h"

namespace platform::log {

using FieldValue = std::variant<std::string, int64_t, uint64_t, double, bool>;

// A named value attached to an event. Signed integers are kept as int64_t,
// unsigned ones as uint64_t, floating point as double.
struct Field {
  std::string name;
  FieldValue value;

  Field(std::string_view n, std::string_view v) : name(n), value(std::string(v)) {}
  Field(std::string_view n, const char* v) : name(n), value(std::string(v)) {}
  Field(std::string_view n, const std::string& v) : name(n), value(v) {}
  Field(std::string_view n, std::string&& v) : name(n), value(std::move(v)) {}
  Field(std::string_view n, bool v) : name(n), value(v) {}
  Field(std::string_view n, double v) : name(n), value(v) {}
  template <std::signed_integral T>
  Field(std::string_view n, T v) : name(n), value(static_cast<int64_t>(v)) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  Field(std::string_view n, T v) : name(n), value(static_cast<uint64_t>(v)) {}

  friend bool operator==(const Field&, const Field&) = default;
};

struct Event {
  Level level = Level::Info;
  std::string target;
  std::string message;
  std::vector<Field> fields;
  std::chrono::system_clock::time_point time;
  // The path of the code module that emitted the event (for example
  // "migrate::orchestrator::stats"); empty where the target says it.
  std::string module_path = {};

  // The field called `name`, or null.
  const FieldValue* field(std::string_view name) const {
    for (const auto& f : fields) {
      if (f.name == name) return &f.value;
    }
    return nullptr;
  }
};

}  // namespace platform::log
