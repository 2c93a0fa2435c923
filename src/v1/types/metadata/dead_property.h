// The content of a WebDAV dead property, its known namespaces and the
// failures of its checks. The model is a template over its text type: the
// writer's model owns its texts (std::string), the reader's borrows them from
// the stored bytes (std::string_view).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace v1::types::metadata {

template <class Text>
struct BasicXmlAttribute {
  std::optional<Text> ns;
  Text name;
  Text value;
};

template <class Text>
struct BasicXmlNode;

template <class Text>
struct BasicXmlElement {
  Text name;
  std::optional<Text> ns;
  std::optional<Text> prefix;  // kept only with a namespace
  std::vector<BasicXmlAttribute<Text>> attributes;
  std::vector<BasicXmlNode<Text>> children;
};

template <class Text>
struct BasicXmlNode {
  std::variant<Text, BasicXmlElement<Text>> node;  // a text node or an element
};

template <class Text>
struct BasicDeadPropertyValue {
  std::optional<Text> lang;  // xml:lang of the property element
  std::vector<BasicXmlAttribute<Text>> attributes;
  std::vector<BasicXmlNode<Text>> children;
};

using XmlAttribute = BasicXmlAttribute<std::string>;
using XmlElement = BasicXmlElement<std::string>;
using XmlNode = BasicXmlNode<std::string>;
using DeadPropertyValue = BasicDeadPropertyValue<std::string>;
using XmlAttributeView = BasicXmlAttribute<std::string_view>;
using XmlNodeView = BasicXmlNode<std::string_view>;
using DeadPropertyView = BasicDeadPropertyValue<std::string_view>;

// Namespace URIs stored as one byte: index i + 1. Stored values: never
// reorder. 0 is no namespace, 0xFF a URI written inline.
inline constexpr std::array<std::string_view, 14> KNOWN_NAMESPACES = {
    "DAV:",
    "urn:ietf:params:xml:ns:caldav",
    "urn:ietf:params:xml:ns:carddav",
    "http://calendarserver.org/ns/",
    "http://calendarserver.org/ns",
    "http://apple.com/ns/ical/",
    "http://www.apple.com/webdav_fs_props/",
    "http://me.com/_namespace/",
    "urn:schemas-microsoft-com:",
    "http://owncloud.org/ns",
    "http://nextcloud.org/ns",
    "http://sabredav.org/ns",
    "http://www.w3.org/XML/1998/namespace",
    "http://www.w3.org/1999/xhtml",
};
inline constexpr uint8_t kNoNamespace = 0;
inline constexpr uint8_t kInlineNamespace = 0xFF;
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// The deepest child list a value may hold (the property's own is depth 1).
inline constexpr unsigned kMaxXmlDepth = 64;

enum class XmlError : uint8_t {
  NestedTooDeeply = 0,
  InvalidName = 1,
  InvalidPrefix = 2,
  InvalidNamespace = 3,
  InvalidCharacter = 4,
  ReservedAttribute = 5,
  DuplicateAttribute = 6,
};

std::string_view message(XmlError e);

// 1 to 14 for a URI of KNOWN_NAMESPACES (exact match), else nothing.
std::optional<uint8_t> known_namespace_index(std::string_view uri);

}  // namespace v1::types::metadata
