// The error of every state database operation. Six kinds; all but
// WriterStopped carry one text, and the display puts it after the kind's
// prefix:
//
//   Io             "state database I/O error: {}"
//   Sqlite         "state database error: {}"
//   InvalidData    "state database contains invalid data: {}"
//   NotFound       "state database not found: {}"          (the database path)
//   Locked         "another tarnwick-migrate process is using the state directory {}"
//   WriterStopped  "state database writer has stopped"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace state {

class StateError {
 public:
  enum class Kind : uint8_t { Io = 0, Sqlite = 1, InvalidData = 2, NotFound = 3, Locked = 4, WriterStopped = 5 };

  static StateError io(std::string text) { return StateError(Kind::Io, std::move(text)); }
  // Io with the operating system's text for errno value `err`.
  static StateError from_errno(int err);
  static StateError sqlite(std::string text) { return StateError(Kind::Sqlite, std::move(text)); }
  static StateError invalid_data(std::string text) { return StateError(Kind::InvalidData, std::move(text)); }
  static StateError not_found(std::string path) { return StateError(Kind::NotFound, std::move(path)); }
  static StateError locked(std::string dir) { return StateError(Kind::Locked, std::move(dir)); }
  static StateError writer_stopped() { return StateError(Kind::WriterStopped, {}); }

  Kind kind() const { return kind_; }
  // The carried text (empty for WriterStopped).
  const std::string& text() const { return text_; }
  // The full display text.
  std::string to_string() const;

  friend bool operator==(const StateError&, const StateError&) = default;

 private:
  StateError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

}  // namespace state
