// The checks a dead property passes before it is stored (XML 1.0 names and
// characters, Namespaces in XML), and the writers of its compact encoding.
//
//   value      := body_length:leb body
//   body       := lang attributes children
//   lang       := 0x00 | 0x01 length:leb bytes
//   attributes := count:leb (ns name:lebbytes value:lebbytes){count}
//   children   := count:leb node{count}
//   node       := 0x01 text:lebbytes
//               | 0x02 ns name:lebbytes prefix attributes children
//   ns         := 0x00 | index:u8 (1 to 14) | 0xFF uri:lebbytes
//   prefix     := 0x00 | 0x01 prefix:lebbytes     (only with a namespace)
//
// Each check returns the exact encoded size of what it checked, so the
// encoding is written into one allocation.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "v1/types/metadata/dead_property.h"

namespace v1::types::metadata {

bool is_ncname(std::string_view text);
bool is_xml_text(std::string_view text);
std::expected<void, XmlError> check_namespace_uri(std::string_view uri);

std::expected<std::size_t, XmlError> check_attributes(std::span<const XmlAttribute> attributes, bool allow_xml_lang);
std::expected<std::size_t, XmlError> check_children(std::span<const XmlNode> nodes, unsigned depth);

std::size_t namespace_field_size(const std::optional<std::string>& ns);
void write_namespace(std::vector<uint8_t>& out, const std::optional<std::string>& ns);
void write_attributes(std::vector<uint8_t>& out, std::span<const XmlAttribute> attributes);
void write_children(std::vector<uint8_t>& out, std::span<const XmlNode> nodes);

}  // namespace v1::types::metadata
