// Text: the text of a String context value. Either an owned text built at
// run time (an error's text, a copied column value) or a fixed text of the
// program (a location, an explanatory message) referred to without copying.
// Both kinds render alike.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace generic::trc {

class Text {
 public:
  // An owned copy of run-time text.
  static Text owned(std::string text) { return Text(std::move(text)); }
  // A fixed text. REQUIRES: `text` outlives every copy (a literal or a
  // static table entry).
  static constexpr Text fixed(std::string_view text) { return Text(text); }

  std::string_view view() const { return is_fixed_ ? fixed_ : std::string_view(owned_); }
  bool is_fixed() const { return is_fixed_; }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }

 private:
  explicit Text(std::string text) : owned_(std::move(text)) {}
  explicit constexpr Text(std::string_view text) : fixed_(text), is_fixed_(true) {}

  std::string owned_;
  std::string_view fixed_;
  bool is_fixed_ = false;
};

}  // namespace generic::trc
