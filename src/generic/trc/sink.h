// The text sink that text forms are written into, and its failure.
//
// A text form stops at the first write its sink refuses and passes that
// failure on; nothing is written after it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace generic::trc {

// A sink refused a write.
struct FmtError {};
using FmtResult = std::expected<void, FmtError>;

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Returns false when the sink refuses the text.
  virtual bool write(std::string_view text) = 0;
};

// A sink that appends to a string and never refuses.
class StringSink final : public TextSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(std::string_view text) override {
    out_.append(text);
    return true;
  }

 private:
  std::string& out_;
};

}  // namespace generic::trc
