#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/types/metadata/dead_property_read.h"
#include "v1/types/metadata/xml_check.h"

namespace v1::types::metadata {
namespace {

using support::hex;

XmlNode text(std::string t) { return XmlNode{std::move(t)}; }
XmlNode element(std::string name, std::optional<std::string> ns = std::nullopt,
                std::optional<std::string> prefix = std::nullopt, std::vector<XmlNode> children = {},
                std::vector<XmlAttribute> attributes = {}) {
  return XmlNode{XmlElement{std::move(name), std::move(ns), std::move(prefix), std::move(attributes),
                            std::move(children)}};
}

XmlNode chain(int depth) {
  XmlNode n = element("e");
  for (int i = 1; i < depth; ++i) n = element("e", std::nullopt, std::nullopt, {std::move(n)});
  return n;
}

std::vector<uint8_t> encode_children(const std::vector<XmlNode>& nodes) {
  std::vector<uint8_t> out;
  write_children(out, nodes);
  return out;
}

TEST(XmlChecks, NamesAndTexts) {
  for (const char* name : {"a", "_x", "displayname", "x-y.z", "\xC3\xA9t\xC3\xA9", "a\xC2\xB7" "1"})
    EXPECT_TRUE(is_ncname(name)) << name;
  for (const char* name : {"", "a:b", "1a", "-a", "a b", "\xC2\xB7"}) EXPECT_FALSE(is_ncname(name)) << name;
  EXPECT_TRUE(is_xml_text("tab\tlf\ncr\r"));
  EXPECT_FALSE(is_xml_text("a\x01"));
  EXPECT_FALSE(is_xml_text("a\xEF\xBF\xBE"));
  EXPECT_TRUE(is_xml_text("\xEF\xBF\xBD"));
  EXPECT_EQ(message(XmlError::NestedTooDeeply), "XML value is nested too deeply");
  EXPECT_EQ(known_namespace_index("DAV:"), 1);
  EXPECT_EQ(known_namespace_index("http://calendarserver.org/ns"), 5);
  EXPECT_EQ(known_namespace_index("http://calendarserver.org/ns/"), 4);
  EXPECT_EQ(known_namespace_index("http://www.w3.org/1999/xhtml"), 14);
  EXPECT_FALSE(known_namespace_index("DAV:/"));
}

TEST(XmlChecks, ChildrenAndAttributes) {
  struct Case {
    const char* name;
    std::vector<XmlNode> nodes;
    std::optional<XmlError> error;
  } cases[] = {
      {"xml namespace with prefix xml", {element("space", std::string(kXmlNamespace), "xml")}, std::nullopt},
      {"xml namespace without prefix", {element("space", std::string(kXmlNamespace))}, XmlError::InvalidPrefix},
      {"xml namespace with another prefix", {element("space", std::string(kXmlNamespace), "x")},
       XmlError::InvalidPrefix},
      {"prefix xml elsewhere", {element("a", std::string("urn:x"), "xml")}, XmlError::InvalidPrefix},
      {"prefix xmlns", {element("a", std::string("urn:x"), "xmlns")}, XmlError::InvalidPrefix},
      {"xmlns namespace", {element("a", std::string(kXmlnsNamespace), "p")}, XmlError::InvalidNamespace},
      {"empty namespace", {element("a", std::string(""))}, XmlError::InvalidNamespace},
      {"bad element name", {element("1a")}, XmlError::InvalidName},
      {"control character", {text("a\x01")}, XmlError::InvalidCharacter},
      {"xml:lang on a child", {element("a", {}, {}, {}, {{std::string(kXmlNamespace), "lang", "en"}})},
       std::nullopt},
      {"xmlns attribute", {element("a", {}, {}, {}, {{std::nullopt, "xmlns", "x"}})}, XmlError::ReservedAttribute},
      {"xmlns namespace attribute", {element("a", {}, {}, {}, {{std::string(kXmlnsNamespace), "p", "x"}})},
       XmlError::ReservedAttribute},
      {"63 nested", {chain(63)}, std::nullopt},
      {"64 nested", {chain(64)}, XmlError::NestedTooDeeply},
  };
  for (const auto& c : cases) {
    auto r = check_children(c.nodes, 1);
    if (c.error) {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(r) << c.name;
      EXPECT_EQ(*r, encode_children(c.nodes).size()) << c.name;
    }
  }
}

TEST(XmlChecks, DuplicateAttributes) {
  std::vector<XmlAttribute> nine;
  for (int i = 0; i < 9; ++i) nine.push_back({std::nullopt, "a" + std::to_string(i), "v"});
  EXPECT_TRUE(check_attributes(nine, false));
  nine[8].name = "a2";
  EXPECT_EQ(check_attributes(nine, false).error(), XmlError::DuplicateAttribute);
  nine[8].ns = "urn:x";
  EXPECT_TRUE(check_attributes(nine, false));
  std::vector<XmlAttribute> two = {{std::string("urn:x"), "a", "1"}, {std::string("urn:x"), "a", "2"}};
  EXPECT_EQ(check_attributes(two, false).error(), XmlError::DuplicateAttribute);
  std::vector<XmlAttribute> lang = {{std::string(kXmlNamespace), "lang", "en"}};
  EXPECT_EQ(check_attributes(lang, false).error(), XmlError::ReservedAttribute);
  EXPECT_TRUE(check_attributes(lang, true));
}

TEST(DeadPropertyRead, DecodesWhatTheWriterWrote) {
  std::vector<XmlNode> nodes = {
      text("x"),
      element("b", std::string("DAV:"), "d", {text("y")}, {{std::string("urn:x"), "k", "v"}}),
      element("c", std::nullopt, "ignored"),
      text("z"),
  };
  std::vector<uint8_t> body = {0};  // no lang
  write_attributes(body, {});
  write_children(body, nodes);
  std::vector<uint8_t> value = {static_cast<uint8_t>(body.size())};
  value.insert(value.end(), body.begin(), body.end());
  value.push_back(0xEE);  // bytes after the body are ignored
  auto decoded = decode_dead_property(value);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->children.size(), 4u);
  const auto& b = std::get<BasicXmlElement<std::string_view>>(decoded->children[1].node);
  EXPECT_EQ(b.ns, "DAV:");
  EXPECT_EQ(b.prefix, "d");
  ASSERT_EQ(b.attributes.size(), 1u);
  EXPECT_EQ(b.attributes[0].ns, "urn:x");
  const auto& c = std::get<BasicXmlElement<std::string_view>>(decoded->children[2].node);
  EXPECT_FALSE(c.prefix);
  auto t = dead_property_text(value);
  ASSERT_TRUE(t);
  EXPECT_EQ(std::get<std::string>(*t), "xz");
}

TEST(DeadPropertyRead, TextFastPathBorrows) {
  auto value = hex("09 00 00 01 01 04 57 6F 72 6B");
  auto t = dead_property_text(value);
  ASSERT_TRUE(t);
  auto view = std::get<std::string_view>(*t);
  EXPECT_EQ(view, "Work");
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(view.data()), value.data() + 6);
  auto decoded = decode_dead_property(value);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->children.size(), 1u);
}

TEST(DeadPropertyRead, MalformedValues) {
  struct Case {
    const char* name;
    std::vector<uint8_t> value;
    bool decodes;
  } cases[] = {
      {"body length 0", hex("00"), false},
      {"body longer than the value", hex("05 00 00"), false},
      {"lang byte 2 is no lang", hex("03 02 00 00"), true},
      {"unknown node kind", hex("04 00 00 01 03"), false},
      {"namespace byte 15", hex("08 00 00 01 02 0F 01 61 00"), false},
      {"prefix byte 2 is no prefix", hex("0A 00 00 01 02 00 01 61 02 00 00"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_dead_property(c.value).has_value(), c.decodes) << c.name;

  auto nested = [](int depth) {
    std::vector<uint8_t> body = {0};
    write_attributes(body, {});
    std::vector<XmlNode> nodes = {chain(depth)};
    write_children(body, nodes);
    std::vector<uint8_t> value;
    value.push_back(static_cast<uint8_t>(0x80 | (body.size() & 0x7F)));
    value.push_back(static_cast<uint8_t>(body.size() >> 7));
    value.insert(value.end(), body.begin(), body.end());
    return value;
  };
  EXPECT_TRUE(decode_dead_property(nested(63)));
  EXPECT_FALSE(decode_dead_property(nested(64)));
}

}  // namespace
}  // namespace v1::types::metadata
