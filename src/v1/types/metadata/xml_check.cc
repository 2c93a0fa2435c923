#include "v1/types/metadata/xml_check.h"

#include <algorithm>

#include "platform/codec/leb128.h"
#include "platform/text/utf8.h"

namespace v1::types::metadata {
namespace {

using platform::codec::leb128_size;
using platform::codec::put_leb128;

// Decodes the character at text[i]; 0 length for ill-formed bytes.
char32_t next_char(std::string_view text, std::size_t i, std::size_t& len) {
  len = platform::text::utf8_char_length(text, i);
  auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
  switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default: return 0;
  }
}

bool is_name_start(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(char32_t c) {
  return is_name_start(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

std::size_t leb_bytes_size(std::size_t n) { return leb128_size(n) + n; }

void put_bytes(std::vector<uint8_t>& out, std::string_view s) {
  put_leb128(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

// Orders attributes by (namespace, name), no namespace first.
bool attribute_less(const XmlAttribute* a, const XmlAttribute* b) {
  if (a->ns.has_value() != b->ns.has_value()) return !a->ns.has_value();
  if (a->ns && *a->ns != *b->ns) return *a->ns < *b->ns;
  return a->name < b->name;
}

bool same_attribute(const XmlAttribute& a, const XmlAttribute& b) { return a.ns == b.ns && a.name == b.name; }

}  // namespace

std::string_view message(XmlError e) {
  switch (e) {
    case XmlError::NestedTooDeeply: return "XML value is nested too deeply";
    case XmlError::InvalidName: return "invalid XML name";
    case XmlError::InvalidPrefix: return "invalid XML namespace prefix";
    case XmlError::InvalidNamespace: return "invalid XML namespace";
    case XmlError::InvalidCharacter: return "character not allowed in XML";
    case XmlError::ReservedAttribute: return "reserved XML attribute";
    case XmlError::DuplicateAttribute: return "duplicate XML attribute";
  }
  return "";
}

std::optional<uint8_t> known_namespace_index(std::string_view uri) {
  if (uri.size() != 4 && (uri.size() < 22 || uri.size() > 37)) return std::nullopt;
  for (std::size_t i = 0; i < KNOWN_NAMESPACES.size(); ++i)
    if (KNOWN_NAMESPACES[i] == uri) return static_cast<uint8_t>(i + 1);
  return std::nullopt;
}

bool is_ncname(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len;
    char32_t c = next_char(text, i, len);
    if (len == 0) return false;
    if (i == 0 ? !is_name_start(c) : !is_name_char(c)) return false;
    i += len;
  }
  return true;
}

bool is_xml_text(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  if (text.find('\xEF') == std::string_view::npos) return true;
  return text.find("\xEF\xBF\xBE") == std::string_view::npos && text.find("\xEF\xBF\xBF") == std::string_view::npos;
}

std::expected<void, XmlError> check_namespace_uri(std::string_view uri) {
  if (uri.empty() || uri == kXmlnsNamespace) return std::unexpected(XmlError::InvalidNamespace);
  if (!is_xml_text(uri)) return std::unexpected(XmlError::InvalidCharacter);
  return {};
}

std::size_t namespace_field_size(const std::optional<std::string>& ns) {
  if (!ns || known_namespace_index(*ns)) return 1;
  return 1 + leb_bytes_size(ns->size());
}

std::expected<std::size_t, XmlError> check_attributes(std::span<const XmlAttribute> attributes, bool allow_xml_lang) {
  std::size_t size = leb128_size(attributes.size());
  for (const auto& a : attributes) {
    if (!is_ncname(a.name)) return std::unexpected(XmlError::InvalidName);
    if (a.ns) {
      if (*a.ns == kXmlnsNamespace) return std::unexpected(XmlError::ReservedAttribute);
      if (*a.ns == kXmlNamespace && a.name == "lang" && !allow_xml_lang)
        return std::unexpected(XmlError::ReservedAttribute);
      if (auto r = check_namespace_uri(*a.ns); !r) return std::unexpected(r.error());
    } else if (a.name == "xmlns") {
      return std::unexpected(XmlError::ReservedAttribute);
    }
    if (!is_xml_text(a.value)) return std::unexpected(XmlError::InvalidCharacter);
    size += namespace_field_size(a.ns) + leb_bytes_size(a.name.size()) + leb_bytes_size(a.value.size());
  }
  if (attributes.size() <= 8) {
    for (std::size_t i = 0; i < attributes.size(); ++i)
      for (std::size_t j = i + 1; j < attributes.size(); ++j)
        if (same_attribute(attributes[i], attributes[j])) return std::unexpected(XmlError::DuplicateAttribute);
  } else {
    std::vector<const XmlAttribute*> sorted;
    sorted.reserve(attributes.size());
    for (const auto& a : attributes) sorted.push_back(&a);
    std::sort(sorted.begin(), sorted.end(), attribute_less);
    for (std::size_t i = 1; i < sorted.size(); ++i)
      if (same_attribute(*sorted[i - 1], *sorted[i])) return std::unexpected(XmlError::DuplicateAttribute);
  }
  return size;
}

std::expected<std::size_t, XmlError> check_children(std::span<const XmlNode> nodes, unsigned depth) {
  if (depth > kMaxXmlDepth) return std::unexpected(XmlError::NestedTooDeeply);
  std::size_t size = leb128_size(nodes.size());
  for (const auto& n : nodes) {
    if (const auto* text = std::get_if<std::string>(&n.node)) {
      if (!is_xml_text(*text)) return std::unexpected(XmlError::InvalidCharacter);
      size += 1 + leb_bytes_size(text->size());
      continue;
    }
    const auto& e = std::get<XmlElement>(n.node);
    if (!is_ncname(e.name)) return std::unexpected(XmlError::InvalidName);
    std::size_t prefix_size = 0;
    if (e.ns) {
      if (auto r = check_namespace_uri(*e.ns); !r) return std::unexpected(r.error());
      const bool xml_ns = *e.ns == kXmlNamespace;
      if (xml_ns && e.prefix != "xml") return std::unexpected(XmlError::InvalidPrefix);
      if (e.prefix) {
        if (!is_ncname(*e.prefix) || (*e.prefix == "xml" && !xml_ns) || *e.prefix == "xmlns")
          return std::unexpected(XmlError::InvalidPrefix);
        prefix_size = leb_bytes_size(e.prefix->size());
      }
    }
    auto attrs = check_attributes(e.attributes, true);
    if (!attrs) return std::unexpected(attrs.error());
    auto children = check_children(e.children, depth + 1);
    if (!children) return std::unexpected(children.error());
    size += 2 + namespace_field_size(e.ns) + leb_bytes_size(e.name.size()) + prefix_size + *attrs + *children;
  }
  return size;
}

void write_namespace(std::vector<uint8_t>& out, const std::optional<std::string>& ns) {
  if (!ns) {
    out.push_back(kNoNamespace);
  } else if (auto i = known_namespace_index(*ns)) {
    out.push_back(*i);
  } else {
    out.push_back(kInlineNamespace);
    put_bytes(out, *ns);
  }
}

void write_attributes(std::vector<uint8_t>& out, std::span<const XmlAttribute> attributes) {
  put_leb128(out, attributes.size());
  for (const auto& a : attributes) {
    write_namespace(out, a.ns);
    put_bytes(out, a.name);
    put_bytes(out, a.value);
  }
}

void write_children(std::vector<uint8_t>& out, std::span<const XmlNode> nodes) {
  put_leb128(out, nodes.size());
  for (const auto& n : nodes) {
    if (const auto* text = std::get_if<std::string>(&n.node)) {
      out.push_back(1);
      put_bytes(out, *text);
      continue;
    }
    const auto& e = std::get<XmlElement>(n.node);
    out.push_back(2);
    write_namespace(out, e.ns);
    put_bytes(out, e.name);
    if (e.ns && e.prefix) {
      out.push_back(1);
      put_bytes(out, *e.prefix);
    } else {
      out.push_back(0);
    }
    write_attributes(out, e.attributes);
    write_children(out, e.children);
  }
}

}  // namespace v1::types::metadata
