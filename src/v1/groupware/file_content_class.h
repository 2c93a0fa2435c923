// The content class of a stored file: whether it is a known document
// format, HTML, or plain text of some kind (text, markup, data, source
// code). Derived from the media type when there is one, else from the
// name's extension; part of a file node's content fingerprint.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace v1::groupware {

struct FileContentClass {
  enum Value : uint8_t { Other = 0, Document = 1, Html = 2, Text = 3 };
  Value value = Other;

  static FileContentClass detect(std::string_view file_name, std::optional<std::string_view> media_type);
  friend bool operator==(FileContentClass, FileContentClass) = default;
};

}  // namespace v1::groupware
