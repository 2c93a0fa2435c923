// Rebuilding dead-property trees from version 0.16 events: attribute text
// splitting, namespaces, languages, set-aside prefixed attributes, character
// references and unbalanced event lists.
#include "target_v1/dead/dead_property_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace target_v1::dead {
namespace {

using Event = model::DeadPropertyEvent;
using v1::types::metadata::kXmlNamespace;

Event start_tag(std::string name, std::optional<std::string> attributes = std::nullopt) {
  return Event{Event::Kind::Start, std::move(name), std::move(attributes)};
}
Event end_tag() { return Event{Event::Kind::End, "", std::nullopt}; }
Event text_event(std::string text) { return Event{Event::Kind::Text, std::move(text), std::nullopt}; }

std::string ns_text(const std::optional<std::string>& ns) {
  if (!ns) return "";
  return *ns == kXmlNamespace ? "{xml}" : "{" + *ns + "}";
}

std::string attributes_text(const std::vector<XmlAttribute>& attributes) {
  std::string out;
  for (const XmlAttribute& a : attributes) out += " " + ns_text(a.ns) + a.name + "=" + a.value;
  return out;
}

std::string children_text(const std::vector<XmlNode>& children) {
  std::string out;
  for (const XmlNode& child : children) {
    if (const auto* text = std::get_if<std::string>(&child.node)) {
      out += "'" + *text + "'";
    } else {
      const auto& element = std::get<XmlElement>(child.node);
      out += "<" + ns_text(element.ns) + element.name + attributes_text(element.attributes) + ">" +
             children_text(element.children) + "</>";
    }
  }
  return out;
}

// One line per property: {ns}name[@lang] attributes: children, then the
// dropped names after "|".
std::string describe(const std::vector<DeadProperty>& properties) {
  std::string out;
  for (const DeadProperty& p : properties) {
    out += ns_text(p.ns) + p.name + (p.lang ? "@" + *p.lang : "") + attributes_text(p.attributes) + ": " +
           children_text(p.children);
    if (!p.dropped.empty()) {
      out += " |";
      for (const std::string& d : p.dropped) out += " " + d;
    }
    out += "\n";
  }
  return out;
}

struct EventCase {
  const char* name;
  std::vector<Event> events;
  const char* expected;
};

TEST(DeadPropertyParser, RebuildsTrees) {
  const EventCase cases[] = {
      {"default namespace and a text", {start_tag("p", "xmlns=\"DAV:\""), text_event("x"), end_tag()}, "{DAV:}p: 'x'\n"},
      {"top-level namespace, language and attribute",
       {start_tag("p", "xmlns=\"urn:a\" xml:lang=\"de\" a=\"1\""), end_tag()},
       "{urn:a}p@de a=1: \n"},
      {"nested element keeps the language as an attribute",
       {start_tag("p"), start_tag("q", "xmlns=\"urn:a\" xml:lang=\"de\" a=\"1\""), end_tag(), end_tag()},
       "p: <{urn:a}q a=1 {xml}lang=de></>\n"},
      {"xml-prefixed attribute", {start_tag("p", "xml:space=\"preserve\""), end_tag()}, "p {xml}space=preserve: \n"},
      {"prefixed attributes are set aside in order",
       {start_tag("D:p", "D:foo=\"1\" xmlns:D=\"DAV:\""), end_tag()},
       "D:p:  | D:foo xmlns:D\n"},
      {"dropped names of nested elements go to their property",
       {start_tag("p", "a:x=\"1\""), start_tag("q", "b:y=\"2\""), end_tag(), end_tag()},
       "p: <q></> | a:x b:y\n"},
      {"namespaces are not inherited",
       {start_tag("p", "xmlns=\"urn:a\""), start_tag("q"), text_event("t"), end_tag(), end_tag()},
       "{urn:a}p: <q>'t'</>\n"},
      {"empty xmlns gives no namespace", {start_tag("p", "xmlns=\"\""), end_tag()}, "p: \n"},
      {"stray end and text are ignored", {end_tag(), text_event("t"), start_tag("p"), end_tag(), end_tag()}, "p: \n"},
      {"a property never closed is dropped", {start_tag("p"), end_tag(), start_tag("q", "x:a=\"1\"")}, "p: \n"},
      {"two properties keep their own dropped names",
       {start_tag("p", "x:a=\"1\""), end_tag(), start_tag("q"), end_tag()},
       "p:  | x:a\nq: \n"},
      {"texts are not decoded", {start_tag("p"), text_event("a&amp;b"), end_tag()}, "p: 'a&amp;b'\n"},
  };
  for (const EventCase& c : cases) {
    EXPECT_EQ(describe(parse_dead_properties(c.events)), c.expected) << c.name;
  }
}

struct AttributeCase {
  const char* text;
  const char* expected;  // attributes as " name=value" pairs
};

TEST(DeadPropertyParser, SplitsAttributeText) {
  const AttributeCase cases[] = {
      {"  a=\"1\" b=\"2\"\t", " a=1 b=2"},
      {" a =\"1\"", " a=1"},
      {"a = \"1\"", ""},             // the equals sign must touch the quotation mark
      {"a=\"1\"  b=\"2\"", " a=1\"  b=\"2"},  // only one space separates two pairs
      {"a=\"say \"hi\" x\" b=\"2\"", " a=say \"hi\" x b=2"},
      {"a=\"x\"y\"", " a=x\"y"},
      {"a=\"x\" word\"", " a=x\" word"},
      {"a=\"x\" ", ""},                  // a quotation mark before exactly one space does not close
      {"a=\"x\" b", ""},                 // nor one before a name that ends the text
      {"a=\"x\"\t", " a=x"},             // white space not starting with a space closes it
      {"a=\"x\" <=\"y\"", " a=x\" <=\"y"},  // a space then a refused character does not close
      {"a=\"&lt;&#65;\"", " a=<A"},
      {"junk without pairs", ""},
  };
  for (const AttributeCase& c : cases) {
    EXPECT_EQ(attributes_text(parse_attributes(c.text).attributes), c.expected) << c.text;
  }
}

TEST(DeadPropertyParser, LaterDeclarationsReplaceEarlierOnes) {
  const ParsedAttributes parsed = parse_attributes("xmlns=\"urn:a\" xml:lang=\"de\" xmlns=\"urn:b\" xml:lang=\"fr\"");
  EXPECT_EQ(parsed.ns, "urn:b");
  EXPECT_EQ(parsed.lang, "fr");
  EXPECT_TRUE(parsed.attributes.empty());
  EXPECT_EQ(parse_attributes("xmlns=\"urn:a\" xmlns=\"\"").ns, std::nullopt);
}

TEST(DeadPropertyParser, DecodesCharacterReferences) {
  const std::pair<const char*, const char*> cases[] = {
      {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"&#65;&#x41;&#+65;&#x+41;&#xaF;", "AAAA\xC2\xAF"},
      {"&#X41;", "&#X41;"},
      {"&#xD800;", "&#xD800;"},
      {"&#x110000;", "&#x110000;"},
      {"&#4294967296;", "&#4294967296;"},
      {"&#;&#+;&#x;", "&#;&#+;&#x;"},
      {"&bogus;", "&bogus;"},
      {"a & b", "a & b"},
      {"a & b &amp; c", "a & b & c"},
      {"&#128512;", "\xF0\x9F\x98\x80"},
      {"plain", "plain"},
  };
  for (const auto& [raw, decoded] : cases) EXPECT_EQ(decode_entities(raw), decoded) << raw;
}

TEST(DeadPropertyParser, XmlAttributeTakesTheReservedNamespace) {
  const XmlAttribute a = xml_attribute("lang", "en");
  EXPECT_EQ(a.name, "lang");
  EXPECT_EQ(a.ns, "http://www.w3.org/XML/1998/namespace");
  EXPECT_EQ(a.value, "en");
}

}  // namespace
}  // namespace target_v1::dead
