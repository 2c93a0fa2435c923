#include "platform/json/json.h"

#include <algorithm>
#include <optional>
#include <set>

#include <fmt/format.h>

namespace platform::json {

namespace {

// The library's messages start with a tag such as
// "[json.exception.parse_error.101] parse error at line 1, column 2: ".
// The position is given separately, so only the description is kept.
std::string library_message(const char* what) {
  std::string_view s(what);
  if (!s.empty() && s.front() == '[') {
    auto close = s.find("] ");
    if (close != std::string_view::npos) s.remove_prefix(close + 2);
  }
  if (s.starts_with("parse error")) {
    auto colon = s.find(": ");
    if (colon != std::string_view::npos) s.remove_prefix(colon + 2);
  }
  return std::string(s);
}

ParseError make_error(std::string message, std::string_view text, std::size_t offset) {
  offset = std::clamp<std::size_t>(offset, 1, std::max<std::size_t>(text.size(), 1));
  const std::size_t index = offset - 1;
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < index && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return ParseError{std::move(message), offset, line, index - line_start + 1};
}

// The offset (1-based) of the bracket that opens one level too many, if any.
// Brackets inside strings do not count.
std::optional<std::size_t> too_deep(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ParseError::text() const { return fmt::format("{} at line {} column {}", message, line, column); }

std::expected<Json, ParseError> parse(std::string_view text, std::size_t max_depth) {
  // The library would skip a UTF-8 byte order mark; a JSON text has none.
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(make_error("byte order mark before the value", text, 1));
  if (auto at = too_deep(text, max_depth)) return std::unexpected(make_error("recursion limit exceeded", text, *at));
  try {
    return Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  } catch (const Json::parse_error& e) {
    return std::unexpected(make_error(library_message(e.what()), text, e.byte));
  } catch (const std::exception& e) {
    // Out-of-range numbers and the like carry no position.
    return std::unexpected(make_error(library_message(e.what()), text, text.size()));
  }
}

std::span<const std::string> DuplicateKeys::of(const Json& object) const {
  if (!object.is_object()) return {};
  auto it = by_object_.find(&object.get_ref<const Json::object_t&>());
  if (it == by_object_.end()) return {};
  return it->second;
}

bool DuplicateKeys::contains(const Json& object, std::string_view key) const {
  for (const auto& k : of(object))
    if (k == key) return true;
  return false;
}

std::expected<Json, ParseError> parse(std::string_view text, DuplicateKeys& duplicates, std::size_t max_depth) {
  duplicates.by_object_.clear();
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(make_error("byte order mark before the value", text, 1));
  if (auto at = too_deep(text, max_depth)) return std::unexpected(make_error("recursion limit exceeded", text, *at));
  // One frame per object being read: the keys seen so far and the repeated ones.
  struct Frame {
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> repeated;
  };
  std::vector<Frame> open;
  auto track = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case Json::parse_event_t::key: {
        auto& frame = open.back();
        const auto& key = parsed.get_ref<const std::string&>();
        if (!frame.seen.insert(key).second &&
            std::find(frame.repeated.begin(), frame.repeated.end(), key) == frame.repeated.end()) {
          frame.repeated.push_back(key);
        }
        break;
      }
      case Json::parse_event_t::object_end:
        if (!open.back().repeated.empty()) {
          duplicates.by_object_[&parsed.get_ref<const Json::object_t&>()] = std::move(open.back().repeated);
        }
        open.pop_back();
        break;
      default:
        break;
    }
    return true;
  };
  try {
    return Json::parse(text, track, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  } catch (const Json::parse_error& e) {
    return std::unexpected(make_error(library_message(e.what()), text, e.byte));
  } catch (const std::exception& e) {
    return std::unexpected(make_error(library_message(e.what()), text, text.size()));
  }
}

std::expected<std::string, std::string> serialize(const Json& value) { return serialize_pretty(value, -1); }

std::expected<std::string, std::string> serialize_pretty(const Json& value, int indent) {
  try {
    return value.dump(indent);
  } catch (const std::exception& e) {
    return std::unexpected(library_message(e.what()));
  }
}

bool strict_equal(const Json& a, const Json& b) {
  if (a.is_number_integer() && b.is_number_integer()) {
    if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<uint64_t>() == b.get<uint64_t>();
    if (!a.is_number_unsigned() && !b.is_number_unsigned()) return a.get<int64_t>() == b.get<int64_t>();
    const Json& s = a.is_number_unsigned() ? b : a;
    const Json& u = a.is_number_unsigned() ? a : b;
    const int64_t sv = s.get<int64_t>();
    return sv >= 0 && static_cast<uint64_t>(sv) == u.get<uint64_t>();
  }
  if (a.is_number_float() || b.is_number_float()) {
    return a.is_number_float() && b.is_number_float() && a.get<double>() == b.get<double>();
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!strict_equal(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !strict_equal(ia.value(), ib.value())) return false;
    }
    return true;
  }
  return a == b;
}

const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace platform::json
