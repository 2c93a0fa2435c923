// A property path inside a version 1 e-mail object: a JSON Pointer (RFC
// 6901) whose segments are read as e-mail property keys, each in the context
// of the segment before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "v1/types/email_property.h"

namespace v1::types {

class PropertyPath {
 public:
  struct Root {
    friend bool operator==(const Root&, const Root&) = default;
  };
  struct Wildcard {
    friend bool operator==(const Wildcard&, const Wildcard&) = default;
  };
  struct TextKey {
    std::string text;
    friend bool operator==(const TextKey&, const TextKey&) = default;
  };
  struct RawText {
    std::string text;
    friend bool operator==(const RawText&, const RawText&) = default;
  };
  using Item = std::variant<Root, Wildcard, EmailProperty, TextKey, uint64_t, RawText>;

  // Paths nest at most 16 deep (depths 0 to 15).
  static constexpr uint8_t kMaxDepth = 15;
  static constexpr std::size_t kMaxSeparators = 128;

  // Reads `text` at `depth`; nothing only when the depth is above 15.
  static std::optional<PropertyPath> parse(std::string_view text, uint8_t depth);
  static Item parse_segment(std::optional<EmailProperty::Parent> parent, std::string_view segment, bool all_digits,
                            bool has_tilde, uint8_t depth);
  // The items after a "metadata" or "privateMetadata" first item: text keys.
  static PropertyPath parse_free_rest(Item first, std::string_view rest);

  // The items' texts joined by "/", keys escaped ("~" as "~0", "/" as "~1").
  void write(std::string& sink) const;

  std::vector<Item> items;
  friend bool operator==(const PropertyPath&, const PropertyPath&) = default;
};

}  // namespace v1::types
