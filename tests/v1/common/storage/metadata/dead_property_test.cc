#include "v1/common/storage/metadata/dead_property.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/types/metadata/dead_property_read.h"

namespace v1::common::storage::metadata {
namespace {

using support::hex;
namespace tm = v1::types::metadata;

DeadPropertyValue text_value(std::string t) {
  DeadPropertyValue v;
  v.children.push_back(tm::XmlNode{std::move(t)});
  return v;
}

TEST(CheckDeadProperty, EncodesAndInserts) {
  MetadataEntries entries;
  auto r = check_dead_property(entries, "displayname", std::string("DAV:"), text_value("Work"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 10u);
  EXPECT_EQ(entries.serialize(), hex("01 02 01 5A 01 646973706C61796E616D65 09 00 00 01 01 04 576F726B"));
  entries.clear_changed();
  ASSERT_TRUE(check_dead_property(entries, "displayname", std::string("DAV:"), text_value("Work")));
  EXPECT_FALSE(entries.changed());
  ASSERT_TRUE(check_dead_property(entries, "displayname", std::string("DAV:"), text_value("Home")));
  EXPECT_TRUE(entries.changed());
  EXPECT_EQ(entries.size(), 1u);

  DeadPropertyValue with_lang = text_value("x");
  with_lang.lang = "en";
  EXPECT_EQ(*check_dead_property(entries, "note", std::nullopt, with_lang), 10u);  // 09 01 02 656E 00 01 01 01 78
}

TEST(CheckDeadProperty, RefusalsLeaveTheContainerUntouched) {
  struct Case {
    const char* name;
    std::string local;
    std::optional<std::string> ns;
    DeadPropertyValue value;
    XmlError error;
  } cases[] = {
      {"xml namespace", "p", std::string(tm::kXmlNamespace), {}, XmlError::InvalidNamespace},
      {"name with colon", "a:b", std::nullopt, {}, XmlError::InvalidName},
      {"name with digit first", "1a", std::nullopt, {}, XmlError::InvalidName},
      {"U+FFFE", "p", std::nullopt, text_value("\xEF\xBF\xBE"), XmlError::InvalidCharacter},
      {"xml:lang attribute", "p", std::nullopt, {std::nullopt, {{std::string(tm::kXmlNamespace), "lang", "en"}}, {}},
       XmlError::ReservedAttribute},
  };
  for (const auto& c : cases) {
    MetadataEntries entries;
    auto r = check_dead_property(entries, c.local, c.ns, c.value);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
    EXPECT_EQ(entries.size(), 0u) << c.name;
    EXPECT_FALSE(entries.changed()) << c.name;
  }
  // An inline namespace that differs from a known one only by its final slash.
  MetadataEntries entries;
  ASSERT_TRUE(check_dead_property(entries, "p", std::string("DAV:/"), {}));
  EXPECT_EQ(entries.serialize()[4], 0xFF);
}

TEST(DeadPropertyReader, WalksTheStoredContainer) {
  MetadataEntries entries;
  entries.insert(tm::MetadataKey::named("n"), hex("03 05"));
  entries.insert(tm::MetadataKey::number(7), hex("85 0102030405"));
  ASSERT_TRUE(check_dead_property(entries, "displayname", std::string("DAV:"), text_value("Work")));
  ASSERT_TRUE(check_dead_property(entries, "color", std::string("urn:x"), text_value("red")));
  entries.insert(tm::MetadataKey::named_bytes("z"), hex("01 AA"));
  const auto stored = entries.serialize();
  DeadPropertyReader reader(stored);
  auto first = reader.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "displayname");
  EXPECT_EQ(first->ns, "DAV:");
  EXPECT_EQ(std::get<std::string_view>(*tm::dead_property_text(first->value)), "Work");
  auto second = reader.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->ns, "urn:x");
  EXPECT_FALSE(reader.next());
  EXPECT_FALSE(reader.next());
}

TEST(DeadPropertyReader, ContainersThatYieldLittleOrNothing) {
  const auto color = hex("01 02 01 2A 00 636F6C6F72 03 000000");
  struct Case {
    const char* name;
    std::vector<uint8_t> stored;
    std::size_t yielded;
  } cases[] = {
      {"one property", color, 1},
      {"flags without 0x02", hex("01 01 01 2A 00 636F6C6F72 03 000000"), 0},
      {"version 2", hex("02 02 01 2A 00 636F6C6F72 03 000000"), 0},
      {"count beyond the length", hex("01 02 7F 2A 00 636F6C6F72 03 000000"), 0},
      {"count announces more than it holds", hex("01 02 03 2A 00 636F6C6F72 03 000000"), 1},
      {"namespace byte 15 after one", hex("01 02 02 2A 00 636F6C6F72 03 000000 0A 0F 78 03 000000"), 1},
      {"NamedBytes ends the walk", hex("01 06 02 0B 62 01 FF 2A 00 636F6C6F72 03 000000"), 0},
      {"too short", hex("01 02"), 0},
  };
  for (const auto& c : cases) {
    DeadPropertyReader reader(c.stored);
    std::size_t n = 0;
    while (reader.next()) ++n;
    EXPECT_EQ(n, c.yielded) << c.name;
  }
}

}  // namespace
}  // namespace v1::common::storage::metadata
