// What turning a settings record into its canonical form can fail with: a
// fatal error ends the command (a kind no registry knows, a rollback target
// whose own settings do not read); an account error is reported for the one
// record and the rest goes on. The migration turns it into its own error of
// the same class and text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace generic::registry {

class CanonicalError {
 public:
  enum class Class : std::uint8_t { Account, Fatal };

  static CanonicalError fatal(std::string message) { return CanonicalError(Class::Fatal, std::move(message)); }
  static CanonicalError account(std::string message) { return CanonicalError(Class::Account, std::move(message)); }

  Class error_class() const { return class_; }
  const std::string& message() const { return message_; }
  // "fatal error: <message>" or "account error: <message>".
  std::string to_string() const { return (class_ == Class::Fatal ? "fatal error: " : "account error: ") + message_; }

 private:
  CanonicalError(Class c, std::string message) : class_(c), message_(std::move(message)) {}
  Class class_;
  std::string message_;
};

}  // namespace generic::registry
