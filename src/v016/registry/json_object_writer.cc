#include "v016/registry/json_object_writer.h"

#include "platform/json/json.h"

namespace v016::registry::json_writer {

WriteResult append_string(std::string& out, std::string_view text) {
  auto quoted = platform::json::serialize(platform::json::Json(std::string(text)));
  if (!quoted) return std::unexpected(std::move(quoted.error()));
  out += *quoted;
  return {};
}

WriteResult ObjectWriter::key(std::string_view key) {
  if (!first_) out_ += ',';
  first_ = false;
  if (auto r = append_string(out_, key); !r) return r;
  out_ += ':';
  return {};
}

WriteResult ObjectWriter::string(std::string_view k, std::string_view value) {
  if (auto r = key(k); !r) return r;
  return append_string(out_, value);
}

WriteResult ObjectWriter::optional_string(std::string_view k, const std::optional<std::string>& value) {
  if (!value) {
    if (auto r = key(k); !r) return r;
    out_ += "null";
    return {};
  }
  return string(k, *value);
}

WriteResult ObjectWriter::number(std::string_view k, std::uint64_t value) {
  if (auto r = key(k); !r) return r;
  out_ += std::to_string(value);
  return {};
}

WriteResult ObjectWriter::optional_number(std::string_view k, std::optional<std::uint64_t> value) {
  if (!value) {
    if (auto r = key(k); !r) return r;
    out_ += "null";
    return {};
  }
  return number(k, *value);
}

WriteResult ObjectWriter::boolean(std::string_view k, bool value) {
  if (auto r = key(k); !r) return r;
  out_ += value ? "true" : "false";
  return {};
}

}  // namespace v016::registry::json_writer
