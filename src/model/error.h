// The classified error of sources, targets and the orchestrator: a class that
// decides what the orchestrator does with the failure, and a message.
//
//   transient error  - retried under the retry policy
//   batch too large  - the batch is split and written again
//   account error    - the object or account fails, the run goes on
//   fatal error      - the run ends
//
// Displayed as "<class>: <message>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

enum class ErrorClass : uint8_t {
  Transient = 0,
  BatchTooLarge = 1,
  Account = 2,
  Fatal = 3,
};

// "transient error", "batch too large", "account error" or "fatal error".
std::string_view error_class_text(ErrorClass cls);

class Error {
 public:
  Error(ErrorClass cls, std::string message) : class_(cls), message_(std::move(message)) {}

  // A fatal error whose message is an owned copy of `message`.
  static Error fatal(std::string_view message);
  // The fatal error of an operation a source or target does not implement:
  // "{operation} is not yet available for this {holder}", where `holder` is
  // "source" or "target".
  static Error not_yet_available(std::string_view operation, std::string_view holder);
  // An account error whose message is `message` unchanged.
  static Error account(std::string_view message);
  // Account errors "invalid v1 data: {message}" and "invalid v0.16 data: {message}".
  static Error invalid_v1_data(std::string_view message);
  static Error invalid_v016_data(std::string_view message);

  ErrorClass error_class() const { return class_; }
  const std::string& message() const { return message_; }

  // "<class text>: <message>".
  std::string to_string() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  ErrorClass class_;
  std::string message_;
};

}  // namespace model
