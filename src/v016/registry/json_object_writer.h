// The writer of one open JSON object as compact text: entries are appended
// in the caller's order (not sorted), with no white space. Each entry writer
// appends a comma unless it writes the object's first entry, then the quoted
// key, a colon and the value. Strings are escaped by the JSON writer
// (quotation mark, reverse solidus and control characters; every other
// character as its UTF-8 bytes); a text that is not UTF-8 is its error.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace v016::registry::json_writer {

using WriteResult = std::expected<void, std::string>;

// Appends `text` as a JSON string.
WriteResult append_string(std::string& out, std::string_view text);

class ObjectWriter {
 public:
  // Opens the object ("{") at the end of `out`.
  // REQUIRES: `out` outlives the writer.
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }

  // Appends the separator and "key": of the next entry; the caller then
  // appends the value.
  WriteResult key(std::string_view key);

  WriteResult string(std::string_view key, std::string_view value);
  WriteResult optional_string(std::string_view key, const std::optional<std::string>& value);
  WriteResult number(std::string_view key, std::uint64_t value);
  WriteResult optional_number(std::string_view key, std::optional<std::uint64_t> value);
  WriteResult boolean(std::string_view key, bool value);

  // Closes the object ("}").
  void close() { out_ += '}'; }

  std::string& out() { return out_; }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace v016::registry::json_writer
