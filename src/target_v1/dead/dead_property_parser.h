// Rebuilds WebDAV dead-property trees from the flat event list version 0.16
// recorded (start tags with their raw attribute text, end tags, texts).
//
// The raw attribute text of a start tag is a run of pairs
//
//   attributes := ws* (name ws* '="' value '"' ws*)*
//
// where a value may itself hold quotation marks: a quotation mark closes the
// value only when nothing follows it, when only white space (not starting
// with a space) follows, or when a space, a run of name characters, '=' and
// '"' (the next pair) follow. Values carry XML character references.
//
// Namespaces: an element's own `xmlns` gives its namespace (it is not
// inherited); `xml:lang` becomes the property's language (on a nested
// element an attribute `lang` of the XML namespace); other `xml:` attributes
// keep the XML namespace; every other prefixed attribute is set aside, since
// version 0.16 did not keep what its prefix was bound to.
//
// The parser never fails: stray ends and texts are ignored, elements left
// open at the end are dropped with their content.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/dead_property_event.h"
#include "v1/types/metadata/dead_property.h"

namespace target_v1::dead {

using v1::types::metadata::XmlAttribute;
using v1::types::metadata::XmlElement;
using v1::types::metadata::XmlNode;

// One closed top-level property.
struct DeadProperty {
  std::string name;  // exactly as the start event gives it
  std::optional<std::string> ns;
  std::optional<std::string> lang;
  std::vector<XmlAttribute> attributes;
  std::vector<XmlNode> children;
  // Prefixed attributes set aside in the property and its descendants, as
  // written, in event order.
  std::vector<std::string> dropped;
};

// What one start tag's attribute text declares.
struct ParsedAttributes {
  std::vector<XmlAttribute> attributes;  // in text order
  std::optional<std::string> ns;         // `xmlns`; none when absent or empty
  std::optional<std::string> lang;       // `xml:lang`
  std::vector<std::string> dropped;      // prefixed names set aside
};

// The properties, in the order of their end events.
std::vector<DeadProperty> parse_dead_properties(std::span<const model::DeadPropertyEvent> events);

ParsedAttributes parse_attributes(std::string_view text);

// The raw attribute value with its character references decoded: the five
// named ones, "#NNN" and "#xHHH" (an optional '+' before the digits, a
// Unicode scalar value). Anything else stays as written.
std::string decode_entities(std::string_view raw);

// The attribute `local_name` of the XML namespace (prefix "xml").
XmlAttribute xml_attribute(std::string_view local_name, std::string value);

}  // namespace target_v1::dead
