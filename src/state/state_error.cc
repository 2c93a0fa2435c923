#include "state/state_error.h"

#include <system_error>

namespace state {

StateError StateError::from_errno(int err) { return io(std::system_category().message(err)); }

std::string StateError::to_string() const {
  switch (kind_) {
    case Kind::Io:
      return "state database I/O error: " + text_;
    case Kind::Sqlite:
      return "state database error: " + text_;
    case Kind::InvalidData:
      return "state database contains invalid data: " + text_;
    case Kind::NotFound:
      return "state database not found: " + text_;
    case Kind::Locked:
      return "another tarnwick-migrate process is using the state directory " + text_;
    case Kind::WriterStopped:
      return "state database writer has stopped";
  }
  return text_;
}

}  // namespace state
