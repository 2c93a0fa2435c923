// Reading of e-mail property keys and paths.
#include "v016/types/email_property.h"

#include <array>
#include <limits>
#include <span>
#include <unordered_map>

#include "generic/email/jmap_names.h"
#include "platform/text/ascii.h"

namespace v016::types {
namespace {

// Paths inside a segment that unescapes to another path nest at most this
// deep; a deeper one does not read as a path (it stays a text key), so a
// long text cannot nest without bound.
constexpr unsigned kMaxPathDepth = 16;

// Custom keywords keep at most this many characters.
constexpr std::size_t kMaxKeywordChars = 128;

// The named properties this version knows, by number.
constexpr std::span<const std::string_view, generic::email::kEmailPropertyCountV016> kNames(
    generic::email::kEmailPropertyNames.data(), generic::email::kEmailPropertyCountV016);

std::optional<uint8_t> named_number(std::string_view text) {
  static const std::unordered_map<std::string_view, uint8_t> table = [] {
    std::unordered_map<std::string_view, uint8_t> t;
    for (uint8_t i = 0; i < kNames.size(); ++i) {
      if (!kNames[i].empty()) t.emplace(kNames[i], i);
    }
    return t;
  }();
  auto it = table.find(text);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<HeaderProperty> parse_header(std::string_view rest) {
  static constexpr std::pair<std::string_view, HeaderForm> kForms[] = {
      {"asRaw", HeaderForm::Raw},           {"asText", HeaderForm::Text},
      {"asAddresses", HeaderForm::Addresses}, {"asGroupedAddresses", HeaderForm::GroupedAddresses},
      {"asMessageIds", HeaderForm::MessageIds}, {"asDate", HeaderForm::Date},
      {"asURLs", HeaderForm::URLs},
  };
  std::vector<std::string_view> segments;
  for (std::size_t start = 0;;) {
    const std::size_t colon = rest.find(':', start);
    segments.push_back(rest.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (segments.size() > 3 || segments[0].empty()) return std::nullopt;
  HeaderProperty header{std::string(segments[0]), HeaderForm::Raw, false};
  if (segments.size() >= 2) {
    if (segments[1] == "all") {
      header.all = true;
    } else {
      bool found = false;
      for (const auto& [text, form] : kForms) {
        if (segments[1] == text) {
          header.form = form;
          found = true;
        }
      }
      if (!found) return std::nullopt;
    }
  }
  if (segments.size() == 3) {
    if (segments[2] != "all" || header.all) return std::nullopt;
    header.all = true;
  }
  return header;
}

// A keyword as the keyword key under "keywords" reads it: a known keyword
// written after "$" or "\" in any ASCII case, otherwise the text as it is,
// cut after its first 128 characters.
Keyword read_keyword(std::string_view text) {
  if (text.size() >= 2 && (text[0] == '$' || text[0] == '\\')) {
    for (uint8_t tag = 1; tag <= Keyword::kLastKnown; ++tag) {
      const std::string known = Keyword::known(tag).text();
      if (platform::text::equal_ignoring_ascii_case(text.substr(1), std::string_view(known).substr(1))) {
        return Keyword::known(tag);
      }
    }
  }
  std::size_t chars = 0;
  std::size_t end = 0;
  while (end < text.size() && chars < kMaxKeywordChars) {
    ++end;
    while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  return Keyword::other(std::string(text.substr(0, end)));
}

// The item a parent stands for: a path key's last item.
const PathItem* effective_parent(const PathItem* parent) {
  while (parent) {
    const auto* property = std::get_if<EmailProperty>(&parent->value);
    if (!property) return parent;
    const auto* path = std::get_if<PropertyPath>(&property->value());
    if (!path || path->items.empty()) return parent;
    parent = &path->items.back();
  }
  return parent;
}

bool is_named(const PathItem* item, uint8_t number) {
  if (!item) return false;
  const auto* property = std::get_if<EmailProperty>(&item->value);
  return property && property->number() == number && std::holds_alternative<EmailProperty::Named>(property->value());
}

// Appends one item, built in place.
template <class T>
void append(PropertyPath& path, T&& item) {
  path.items.emplace_back().value.emplace<std::decay_t<T>>(std::forward<T>(item));
}

// Splits a path into segments and pushes each.
PropertyPath read_path(std::string_view text, unsigned depth) {
  using Segment = PropertyPath::Segment;
  PropertyPath path;
  std::string segment;
  bool escaped = false;
  bool unfinished = false;
  bool first = true;
  auto finish = [&] {
    Segment kind = Segment::Text;
    if (unfinished) {
      kind = Segment::Unfinished;
    } else if (!escaped && segment.empty()) {
      kind = Segment::Empty;
    } else if (!escaped && segment == "*") {
      kind = Segment::Wildcard;
    } else if (!escaped && segment.find_first_not_of("0123456789") == std::string::npos) {
      kind = Segment::Digits;
    }
    PropertyPath::push_segment(path, kind, first, segment, depth);
    first = false;
    segment.clear();
    escaped = unfinished = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/') {
      finish();
      continue;
    }
    unfinished = false;
    if (c == '\\') {
      escaped = true;
      segment.push_back(i + 1 < text.size() ? text[++i] : '\\');
    } else if (c == '~' && i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == '1')) {
      escaped = true;
      segment.push_back(text[++i] == '0' ? '~' : '/');
    } else {
      segment.push_back(c);
      unfinished = c == '~';
    }
  }
  finish();
  return path;
}

}  // namespace

uint8_t EmailProperty::number() const {
  switch (value_.index()) {
    case 0:
      return std::get<Named>(value_).number;
    case 1:
      return kHeader;
    case 2:
      return kKeyword;
    case 3:
      return kId;
    case 4:
      return kIdReference;
    default:
      return kPath;
  }
}

std::string_view EmailProperty::name() const {
  const auto* named = std::get_if<Named>(&value_);
  return named ? kNames[named->number] : std::string_view();
}

std::optional<EmailProperty> EmailProperty::parse_text(std::string_view text, bool paths, unsigned depth) {
  if (auto number = named_number(text)) return named(*number);
  if (text.size() >= 7 && text.starts_with("header:")) {
    auto header = parse_header(text.substr(7));
    if (!header) return std::nullopt;
    return EmailProperty(std::move(*header));
  }
  if (paths && text.find('/') != std::string_view::npos && depth < kMaxPathDepth) {
    return EmailProperty(read_path(text, depth + 1));
  }
  return std::nullopt;
}

std::optional<EmailProperty> EmailProperty::parse_key(const PathItem* parent, std::string_view text, unsigned depth) {
  if (!parent) return parse_text(text, true, depth);
  const PathItem* item = effective_parent(parent);
  if (is_named(item, kMailboxIds)) {
    if (text.starts_with('#')) return EmailProperty(IdReference{std::string(text.substr(1))});
    auto id = Id::from_base32(text);
    if (!id) return std::nullopt;
    return EmailProperty(*id);
  }
  if (is_named(item, kKeywords)) return EmailProperty(read_keyword(text));
  return parse_text(text, false, depth);
}

void PropertyPath::push_segment(PropertyPath& path, Segment segment, bool first, std::string_view text,
                                unsigned depth) {
  const PathItem* parent = nullptr;
  if (!path.items.empty()) {
    const PathItem& last = path.items.back();
    if (std::holds_alternative<EmailProperty>(last.value) || std::holds_alternative<PathItem::TextKey>(last.value)) {
      parent = &last;
    }
  }
  // The parent lives in `path.items`: read before appending.
  auto key = [&] { return EmailProperty::parse_key(parent, text, depth); };
  switch (segment) {
    case Segment::Digits: {
      if (auto property = key()) {
        append(path, std::move(*property));
      } else if (text.size() >= 2 && text[0] == '0') {
        append(path, PathItem::TextKey{std::string(text)});
      } else {
        uint64_t value = 0;
        for (char c : text) {
          const uint64_t digit = static_cast<uint64_t>(c - '0');
          value = value > (std::numeric_limits<uint64_t>::max() - digit) / 10 ? std::numeric_limits<uint64_t>::max()
                                                                               : value * 10 + digit;
        }
        append(path, PathItem::Index{value});
      }
      break;
    }
    case Segment::Wildcard:
      append(path, PathItem::Wildcard{});
      break;
    case Segment::Text: {
      auto property = key();
      if (property) {
        append(path, std::move(*property));
      } else {
        append(path, PathItem::TextKey{std::string(text)});
      }
      break;
    }
    case Segment::Empty:
      if (!first) append(path, PathItem::TextKey{});
      break;
    case Segment::Unfinished:
      break;
  }
}

std::optional<EmailPushProperty> EmailProperty::to_push_property() const {
  using Plain = EmailPushProperty::Plain;
  if (const auto* header = std::get_if<HeaderProperty>(&value_)) return EmailPushProperty{*header};
  const auto* named = std::get_if<Named>(&value_);
  if (!named) return std::nullopt;
  const uint8_t n = named->number;
  if (n <= 6) return EmailPushProperty{static_cast<Plain>(n)};
  if (n >= 12 && n <= 22) return EmailPushProperty{static_cast<Plain>(n - 12 + 7)};
  switch (n) {
    case 40:
      return EmailPushProperty{Plain::Preview};
    case 39:
      return EmailPushProperty{Plain::HasAttachment};
    case 35:
      return EmailPushProperty{Plain::BodyStructure};
    case 36:
      return EmailPushProperty{Plain::BodyValues};
    case 23:
      return EmailPushProperty{Plain::TextBody};
    case 24:
      return EmailPushProperty{Plain::HtmlBody};
    case 25:
      return EmailPushProperty{Plain::Attachments};
    case 27:
      return EmailPushProperty{Plain::Headers};
    default:
      return std::nullopt;
  }
}

}  // namespace v016::types
