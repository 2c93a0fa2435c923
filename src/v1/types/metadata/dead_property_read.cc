#include "v1/types/metadata/dead_property_read.h"

#include <algorithm>

namespace v1::types::metadata {
namespace {

namespace leb = v1::utils::codec;

std::optional<std::string_view> read_text(ByteCursor& c) {
  auto b = leb::leb128_read_bytes(c);
  if (!b) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(b->data()), b->size());
}

std::optional<uint8_t> read_byte(ByteCursor& c) {
  if (c.empty()) return std::nullopt;
  uint8_t b = c[0];
  c = c.subspan(1);
  return b;
}

// The body of a value: its LEB128 length must be 1 or more and fit.
std::optional<ByteCursor> body_of(ByteCursor value) {
  auto len = leb::leb128_read(value);
  if (!len || *len == 0 || *len > value.size()) return std::nullopt;
  return value.first(static_cast<std::size_t>(*len));
}

// Skips the lang part; nothing when its text does not fit.
bool skip_lang(ByteCursor& body, std::optional<std::string_view>* lang) {
  if (!body.empty() && body[0] == 1) {
    body = body.subspan(1);
    auto text = read_text(body);
    if (!text) return false;
    if (lang) *lang = *text;
  } else if (!body.empty()) {
    body = body.subspan(1);
  }
  return true;
}

}  // namespace

std::optional<std::optional<std::string_view>> read_namespace(ByteCursor& c) {
  auto b = read_byte(c);
  if (!b) return std::nullopt;
  if (*b == kNoNamespace) return std::optional<std::string_view>();
  if (*b <= KNOWN_NAMESPACES.size()) return std::optional<std::string_view>(KNOWN_NAMESPACES[*b - 1]);
  if (*b != kInlineNamespace) return std::nullopt;
  auto uri = read_text(c);
  if (!uri) return std::nullopt;
  return std::optional<std::string_view>(*uri);
}

std::optional<std::vector<XmlAttributeView>> read_attributes(ByteCursor& c) {
  if (c.empty()) return std::nullopt;
  auto count = leb::leb128_read(c);
  if (!count) return std::nullopt;
  std::vector<XmlAttributeView> out;
  out.reserve(static_cast<std::size_t>(std::min<uint64_t>(*count, c.size())));
  for (uint64_t i = 0; i < *count; ++i) {
    auto ns = read_namespace(c);
    if (!ns) return std::nullopt;
    auto name = read_text(c);
    if (!name) return std::nullopt;
    auto value = read_text(c);
    if (!value) return std::nullopt;
    out.push_back({*ns, *name, *value});
  }
  return out;
}

std::optional<std::vector<XmlNodeView>> read_children(ByteCursor& c, unsigned depth) {
  if (depth > kMaxXmlDepth || c.empty()) return std::nullopt;
  auto count = leb::leb128_read(c);
  if (!count) return std::nullopt;
  std::vector<XmlNodeView> out;
  out.reserve(static_cast<std::size_t>(std::min<uint64_t>(*count, c.size())));
  for (uint64_t i = 0; i < *count; ++i) {
    auto kind = read_byte(c);
    if (!kind) return std::nullopt;
    if (*kind == 1) {
      auto text = read_text(c);
      if (!text) return std::nullopt;
      out.push_back({*text});
      continue;
    }
    if (*kind != 2) return std::nullopt;
    BasicXmlElement<std::string_view> e;
    auto ns = read_namespace(c);
    if (!ns) return std::nullopt;
    e.ns = *ns;
    auto name = read_text(c);
    if (!name || c.empty()) return std::nullopt;
    e.name = *name;
    if (c[0] == 1) {
      c = c.subspan(1);
      auto prefix = read_text(c);
      if (!prefix) return std::nullopt;
      e.prefix = *prefix;
    } else {
      c = c.subspan(1);
    }
    auto attrs = read_attributes(c);
    if (!attrs) return std::nullopt;
    e.attributes = std::move(*attrs);
    auto children = read_children(c, depth + 1);
    if (!children) return std::nullopt;
    e.children = std::move(*children);
    out.push_back({std::move(e)});
  }
  return out;
}

std::optional<DeadPropertyView> decode_dead_property(ByteCursor value) {
  auto body = body_of(value);
  if (!body) return std::nullopt;
  DeadPropertyView out;
  if (!skip_lang(*body, &out.lang)) return std::nullopt;
  auto attrs = read_attributes(*body);
  if (!attrs) return std::nullopt;
  out.attributes = std::move(*attrs);
  auto children = read_children(*body, 1);
  if (!children) return std::nullopt;
  out.children = std::move(*children);
  return out;
}

std::optional<std::variant<std::string_view, std::string>> dead_property_text(ByteCursor value) {
  auto body = body_of(value);
  if (!body) return std::nullopt;
  ByteCursor c = *body;
  if (!skip_lang(c, nullptr)) return std::nullopt;
  auto attrs = leb::leb128_read(c);
  if (!attrs) return std::nullopt;
  if (*attrs == 0) {
    auto children = leb::leb128_read(c);
    if (!children) return std::nullopt;
    if (*children == 1 && !c.empty() && c[0] == 1) {
      c = c.subspan(1);
      auto text = read_text(c);
      if (!text) return std::nullopt;
      return *text;
    }
  }
  auto decoded = decode_dead_property(value);
  if (!decoded) return std::nullopt;
  std::string out;
  for (const auto& n : decoded->children)
    if (const auto* t = std::get_if<std::string_view>(&n.node)) out += *t;
  return out;
}

}  // namespace v1::types::metadata
