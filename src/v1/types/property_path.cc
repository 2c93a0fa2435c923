#include "v1/types/property_path.h"

#include <charconv>

namespace v1::types {
namespace {

// Undoes "~0" and "~1"; nothing for a "~" followed by anything else.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '~') {
      out.push_back(s[i]);
      continue;
    }
    if (i + 1 >= s.size() || (s[i + 1] != '0' && s[i + 1] != '1')) return std::nullopt;
    out.push_back(s[i + 1] == '0' ? '~' : '/');
    ++i;
  }
  return out;
}

void escape_into(std::string& sink, std::string_view s) {
  for (char c : s) {
    if (c == '~') sink += "~0";
    else if (c == '/') sink += "~1";
    else sink.push_back(c);
  }
}

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

PropertyPath::Item key_or_text(std::optional<EmailProperty::Parent> parent, std::string_view text, uint8_t depth) {
  if (auto p = EmailProperty::parse_key(parent, text, depth)) return std::move(*p);
  return PropertyPath::TextKey{std::string(text)};
}

// The parent a later segment is read under: the previous item when it is a key.
std::optional<EmailProperty::Parent> parent_of(const PropertyPath::Item& item) {
  if (const auto* p = std::get_if<EmailProperty>(&item)) return EmailProperty::Parent(p);
  if (const auto* t = std::get_if<PropertyPath::TextKey>(&item)) return EmailProperty::Parent(std::string_view(t->text));
  return std::nullopt;
}

bool starts_free(const PropertyPath::Item& first) {
  const auto* p = std::get_if<EmailProperty>(&first);
  if (!p) return false;
  if (const PropertyPath* inner = p->as_path()) return !inner->items.empty() && starts_free(inner->items.front());
  return p->is_named(EmailProperty::kMetadata) || p->is_named(EmailProperty::kPrivateMetadata);
}

}  // namespace

PropertyPath::Item PropertyPath::parse_segment(std::optional<EmailProperty::Parent> parent, std::string_view segment,
                                               bool all_digits, bool has_tilde, uint8_t depth) {
  if (all_digits) {
    if (auto p = EmailProperty::parse_key(parent, segment, depth)) return std::move(*p);
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), v);
    if (ec == std::errc() && end == segment.data() + segment.size() && (segment[0] != '0' || segment.size() == 1))
      return v;
    return TextKey{std::string(segment)};
  }
  if (segment == "*") return Wildcard{};
  if (has_tilde) {
    auto text = unescape(segment);
    if (!text) return RawText{std::string(segment)};
    return key_or_text(parent, *text, depth);
  }
  return key_or_text(parent, segment, depth);
}

PropertyPath PropertyPath::parse_free_rest(Item first, std::string_view rest) {
  PropertyPath path;
  path.items.push_back(std::move(first));
  for (std::size_t i = 0;;) {
    std::size_t slash = rest.find('/', i);
    std::string_view seg = rest.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
    if (auto text = unescape(seg)) path.items.push_back(TextKey{std::move(*text)});
    else path.items.push_back(RawText{std::string(seg)});
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  return path;
}

std::optional<PropertyPath> PropertyPath::parse(std::string_view text, uint8_t depth) {
  if (depth > kMaxDepth) return std::nullopt;
  if (!text.empty() && text[0] == '/') text.remove_prefix(1);
  std::size_t separators = 0;
  for (char c : text)
    if (c == '/' && ++separators == kMaxSeparators) break;
  const uint8_t inner = static_cast<uint8_t>(depth + 1);
  auto read = [&](std::optional<EmailProperty::Parent> parent, std::string_view seg) {
    return parse_segment(parent, seg, is_digits(seg), seg.find('~') != std::string_view::npos, inner);
  };
  const std::size_t first_end = std::min(text.find('/'), text.size());
  Item first = read(std::nullopt, text.substr(0, first_end));
  PropertyPath path;
  if (separators >= kMaxSeparators) {
    path.items.push_back(std::move(first));
    path.items.push_back(RawText{});
    return path;
  }
  if (first_end == text.size()) {
    path.items.push_back(std::move(first));
    return path;
  }
  std::string_view rest = text.substr(first_end + 1);
  if (starts_free(first)) return parse_free_rest(std::move(first), rest);
  path.items.push_back(std::move(first));
  for (std::size_t i = 0;;) {
    std::size_t slash = rest.find('/', i);
    std::string_view seg = rest.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
    Item item = read(parent_of(path.items.back()), seg);
    path.items.push_back(std::move(item));
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  return path;
}

void PropertyPath::write(std::string& sink) const {
  bool first = true;
  for (const auto& item : items) {
    if (!first) sink.push_back('/');
    first = false;
    if (const auto* p = std::get_if<EmailProperty>(&item)) escape_into(sink, p->to_text());
    else if (const auto* t = std::get_if<TextKey>(&item)) escape_into(sink, t->text);
    else if (const auto* r = std::get_if<RawText>(&item)) sink += r->text;
    else if (std::holds_alternative<Wildcard>(item)) sink.push_back('*');
    else if (const auto* n = std::get_if<uint64_t>(&item)) sink += std::to_string(*n);
  }
}

}  // namespace v1::types
