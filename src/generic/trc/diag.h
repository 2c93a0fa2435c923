// DiagWriter: the developer-facing diagnostic text form of enumerations and
// records (variant and fields), as opposed to the display text of errors.
//
// Compact layout:
//   unit       := name
//   tuple      := name "(" form ("," " " form)* ")"        (name may be empty: a pair)
//   record     := name " { " field ("," " " field)* " }"   field := name ": " form
//   list       := "[" [form ("," " " form)*] "]"
// Multi-line layout (chosen by the caller):
//   tuple      := name "(\n" (INDENT form ",\n")* ")"
//   record     := name " {\n" (INDENT name ": " form ",\n")* "}"
//   list       := "[\n" (INDENT form ",\n")* "]"       an empty list stays "[]"
// where every line of a nested form gets four more spaces. A tuple or record
// without members is its name alone.
// Leaves: integers in decimal, "true"/"false", texts quoted with escapes,
// bytes as a list of decimal numbers, floats by the rule of float64().
//
// Usage: open_*(), then item() (tuple, list) or field(name) (record) before
// each member's form, then close().
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace generic::trc {

enum class DiagLayout { Compact, MultiLine };

class DiagWriter {
 public:
  explicit DiagWriter(DiagLayout layout = DiagLayout::Compact) : layout_(layout) {}

  bool multi_line() const { return layout_ == DiagLayout::MultiLine; }

  // A bare name or identifier, written as is.
  DiagWriter& word(std::string_view name);
  // The words of a lower-case dashed name, each with a capital first letter,
  // joined: "data-corruption" -> DataCorruption, "causedBy" -> CausedBy.
  DiagWriter& capitalized(std::string_view dashed);
  // A name as an identifier: one leading "@" dropped and the first letter
  // made a capital ("@type" -> Type, "maxConnections" -> MaxConnections).
  DiagWriter& identifier(std::string_view name);
  // A text between double quotes with \" \\ \n \r \t \0 and \u{hex} escapes.
  DiagWriter& text(std::string_view text);
  DiagWriter& uint(uint64_t value);
  DiagWriter& sint(int64_t value);
  DiagWriter& boolean(bool value);
  // The shortest decimal that reads back as the same value, with at least
  // one digit after the point, when the value is 0 or its magnitude lies in
  // [0.0001, 1e16); otherwise the shortest exponent form ("1e16", "1.5e-5").
  DiagWriter& float64(double value);
  DiagWriter& bytes(std::span<const uint8_t> bytes);

  DiagWriter& open_tuple(std::string_view name);
  DiagWriter& open_record(std::string_view name);
  DiagWriter& open_list();
  DiagWriter& item();
  DiagWriter& field(std::string_view name);
  DiagWriter& close();

  // Optional values: Some(form) or None.
  DiagWriter& open_some() { return open_tuple("Some").item(); }
  DiagWriter& none() { return word("None"); }

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  enum class Kind { Tuple, Record, List };
  struct Frame {
    Kind kind;
    int count;
  };

  void put(std::string_view s);
  void begin_member();

  DiagLayout layout_;
  std::string out_;
  std::vector<Frame> frames_;
  int indent_ = 0;
  bool at_line_start_ = false;
};

// The diagnostic form of a float by the rule of DiagWriter::float64.
std::string diag_float(double value);

// The compact (or multi-line) diagnostic form of any value with a
// `void diag(DiagWriter&) const` member.
template <class T>
std::string diag_string(const T& value, DiagLayout layout = DiagLayout::Compact) {
  DiagWriter w(layout);
  value.diag(w);
  return w.take();
}

}  // namespace generic::trc
