// The WebDAV dead properties of a version 0.16 groupware object, as that
// version recorded them: a flat list of XML events. The source decodes them
// and the version 1 target rebuilds property trees from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace model {

struct DeadPropertyEvent {
  enum class Kind : uint8_t { Start = 0, End = 1, Text = 2 };
  Kind kind = Kind::End;
  // Start: the element name as written (a prefix stays part of it); Text:
  // the text; End: empty.
  std::string name;
  // Start only: the element's attributes as recorded, name="value" pairs
  // separated by white space, values with XML character references.
  std::optional<std::string> attributes;
  friend bool operator==(const DeadPropertyEvent&, const DeadPropertyEvent&) = default;
};

}  // namespace model
