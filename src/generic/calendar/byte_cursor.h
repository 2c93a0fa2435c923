// A read position over bytes with one byte of look-ahead. The date, offset
// and duration readers continue one after the other on one cursor.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace generic::calendar {

class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

  // The next byte without consuming it; none at the end.
  std::optional<unsigned char> peek() const {
    if (pos_ >= bytes_.size()) return std::nullopt;
    return static_cast<unsigned char>(bytes_[pos_]);
  }
  // Consumes and returns the next byte; none at the end.
  std::optional<unsigned char> next() {
    if (pos_ >= bytes_.size()) return std::nullopt;
    return static_cast<unsigned char>(bytes_[pos_++]);
  }
  std::size_t position() const { return pos_; }
  std::string_view rest() const { return bytes_.substr(pos_); }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace generic::calendar
