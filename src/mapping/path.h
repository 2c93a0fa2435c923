// The property path of a walk over a settings value: member names joined by
// "/" ("aliases/0/name"), the empty text for the object itself. Every push
// is undone by its pop, which restores the text exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mapping {

class Path {
 public:
  void push(std::string_view segment) {
    marks_.push_back(text_.size());
    if (!text_.empty()) text_ += '/';
    text_ += segment;
  }
  // Without a matching push it does nothing.
  void pop() {
    if (marks_.empty()) return;
    text_.resize(marks_.back());
    marks_.pop_back();
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::size_t> marks_;
};

}  // namespace mapping
