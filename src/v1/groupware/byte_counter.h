// A text sink that only counts: every piece handed to it adds its length in
// bytes to a total the caller owns. The calendar and card writers run over
// it (through their output buffer, which checks the bytes as UTF-8 before
// handing them over) to learn the exact size of a text without building it.
//
//   uint64_t size = 0;
//   ByteCounter counter(size);
//   calendar.write_to(counter);
#pragma once

#include <cstdint>
#include <string_view>

namespace v1::groupware {

class ByteCounter {
 public:
  explicit ByteCounter(uint64_t& total) : total_(total) {}

  bool write_str(std::string_view text) {
    total_ += text.size();
    return true;
  }

 private:
  uint64_t& total_;
};

}  // namespace v1::groupware
