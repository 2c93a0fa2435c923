// Pattern: a compiled regular expression kept together with its text, shared
// by reference count between tokens, items and programs. The engine is a
// linear-time one (no backreferences, no look-around) with its default size
// and nesting limits; its type stays out of this header.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace v1::common::expr {

class Pattern {
 public:
  // The compiled pattern, or the engine's own error text.
  static std::expected<std::shared_ptr<const Pattern>, std::string> compile(std::string_view text);

  ~Pattern();
  const std::string& text() const { return text_; }
  // Whether the pattern matches somewhere in `subject`.
  bool search(std::string_view subject) const;

 private:
  struct Engine;
  Pattern(std::string text, std::unique_ptr<Engine> engine);

  std::string text_;
  std::unique_ptr<Engine> engine_;
};

using PatternRef = std::shared_ptr<const Pattern>;

}  // namespace v1::common::expr
