// Dead properties of v1 documents as version 0.16 events: a container
// spelled out byte by byte, containers from the store's own writer, the
// display name, and the skip rule, against a SQLite store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source_v1/dead.h"
#include "support/hex.h"
#include "v1/common/storage/metadata.h"
#include "v1/common/storage/metadata/dead_property.h"
#include "v1/store/archive.h"
#include "v1_store.h"

namespace model {
// Found by argument-dependent lookup, so failures print the events.
void PrintTo(const DeadPropertyEvent& e, std::ostream* os) {
  *os << int(e.kind) << ":" << e.name << (e.attributes ? " [" + *e.attributes + "]" : "");
}
}  // namespace model

namespace source_v1::dead {
namespace {

namespace tm = v1::types::metadata;
using Kind = DeadPropertyEvent::Kind;

DeadPropertyEvent start(std::string name, std::optional<std::string> attributes = std::nullopt) {
  return {Kind::Start, std::move(name), std::move(attributes)};
}
DeadPropertyEvent text(std::string t) { return {Kind::Text, std::move(t), std::nullopt}; }
DeadPropertyEvent end() { return {Kind::End, {}, std::nullopt}; }

struct Property {
  std::string name;
  std::optional<std::string> ns;
  tm::DeadPropertyValue value;
};

tm::XmlNode text_node(std::string t) { return tm::XmlNode{std::move(t)}; }
tm::XmlNode element_node(std::string name, std::optional<std::string> ns, std::vector<tm::XmlAttribute> attributes,
                         std::vector<tm::XmlNode> children) {
  return tm::XmlNode{tm::XmlElement{std::move(name), std::move(ns), std::nullopt, std::move(attributes),
                                    std::move(children)}};
}

class DeadProperties : public test_support::V1Store {
 protected:
  void put_container(uint32_t document, v1::store::Bytes body) {
    auto sealed = v1::store::Archive::seal(std::move(body), SIZE_MAX);
    ASSERT_TRUE(sealed);
    v1::store::WriteBatch b;
    b.with_account_id(1).with_collection(12).with_document(document);
    b.set(v1::common::storage::kMetadataClass, *sealed);
    commit(b);
  }
  void put_properties(uint32_t document, const std::vector<Property>& properties) {
    tm::MetadataEntries entries;
    for (const Property& p : properties) {
      auto added = v1::common::storage::metadata::check_dead_property(entries, p.name, p.ns, p.value);
      ASSERT_TRUE(added) << p.name;
    }
    put_container(document, entries.serialize());
  }
  model::Result<dead::DeadProperties> read(uint32_t document, uint8_t flags, bool keep_display_name) {
    return read_dead_properties(store_, 1, model::Collection::FileNode, document, flags, keep_display_name);
  }
};

TEST_F(DeadProperties, ContainerFromItsLayout) {
  // getetag in DAV: holding the text "x".
  put_container(3, support::hex("01 02 01 3A 01 676574657461 67 06 00 00 01 01 01 78"));
  auto got = read(3, 0x02, false);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(got->events, (std::vector<DeadPropertyEvent>{start("getetag", "xmlns=\"DAV:\""), text("x"), end()}));
  EXPECT_EQ(got->display_name, std::nullopt);
}

TEST_F(DeadProperties, TreesAttributesAndDisplayName) {
  tm::DeadPropertyValue display;
  display.children = {text_node("My files")};
  tm::DeadPropertyValue tree;
  tree.lang = "en";
  tree.attributes = {{std::nullopt, "a", "1"}, {std::nullopt, "b", "say \"hi\""}};
  tree.children = {element_node("inner", "DAV:", {}, {text_node("t")}),
                   element_node("bare", std::nullopt, {{std::nullopt, "k", "v"}}, {})};
  tm::DeadPropertyValue plain;
  put_properties(4, {{"displayname", "DAV:", display}, {"color", "DAV:", tree}, {"plain", std::nullopt, plain}});

  // Stored in key order: plain (no namespace) first, then color and
  // displayname.
  const std::vector<DeadPropertyEvent> common{
      start("plain"), end(),
      start("color", "xmlns=\"DAV:\" xml:lang=\"en\" a=\"1\" b=\"say \"hi\"\""),
      start("inner", "xmlns=\"DAV:\""), text("t"), end(),
      start("bare", "k=\"v\""), end(),
      end()};
  auto taken = read(4, 0x02, false);
  ASSERT_TRUE(taken) << taken.error().to_string();
  EXPECT_EQ(taken->display_name, std::optional<std::string>("My files"));
  EXPECT_EQ(taken->events, common);

  auto kept = read(4, 0x02, true);
  ASSERT_TRUE(kept) << kept.error().to_string();
  EXPECT_EQ(kept->display_name, std::nullopt);
  std::vector<DeadPropertyEvent> with_name = common;
  for (auto e : {start("displayname", "xmlns=\"DAV:\""), text("My files"), end()}) with_name.push_back(e);
  EXPECT_EQ(kept->events, with_name);
}

TEST_F(DeadProperties, NothingReadWithoutTheFlagOrContainer) {
  put_container(5, support::hex("01 02 01 3A 01 676574657461 67 06 00 00 01 01 01 78"));
  for (uint8_t flags : {0x00, 0x01, 0x04}) {
    auto got = read(5, flags, false);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->events.empty());
  }
  auto missing = read(6, 0x02, false);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->events.empty());
  // A container whose own flags lack 0x02 holds no dead properties.
  put_container(7, support::hex("01 01 00"));
  auto no_flag = read(7, 0x02, false);
  ASSERT_TRUE(no_flag);
  EXPECT_TRUE(no_flag->events.empty());
}

TEST_F(DeadProperties, UnreadableValuesSkipTheDocument) {
  // getetag in DAV: whose value announces 6 body bytes but holds a bad node.
  put_container(8, support::hex("01 02 01 3A 01 676574657461 67 06 00 00 01 07 01 78"));
  std::vector<model::ReportItem> items;
  auto got = dead_properties(store_, 1, model::Collection::FileNode, 8, 0x02, false, items);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(*got, std::nullopt);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].message, "cannot read the v1 object: invalid v1 data: dead property {DAV:}getetag of document 8");

  // A container that is not a versioned byte string is data corruption.
  put_container(9, support::hex("02 02 00"));
  items.clear();
  auto corrupt = dead_properties(store_, 1, model::Collection::FileNode, 9, 0x02, false, items);
  ASSERT_TRUE(corrupt) << corrupt.error().to_string();
  EXPECT_EQ(*corrupt, std::nullopt);
  ASSERT_EQ(items.size(), 1u);
}

TEST(DeadPropertyText, NamesAndAttributeText) {
  EXPECT_EQ(qualified_name("DAV:", "getetag"), "{DAV:}getetag");
  EXPECT_EQ(qualified_name(std::nullopt, "x"), "{}x");
  EXPECT_EQ(attribute_text(std::nullopt, std::nullopt, {}), std::nullopt);
  EXPECT_EQ(attribute_text("", "", {}), std::optional<std::string>("xmlns=\"\" xml:lang=\"\""));
}

}  // namespace
}  // namespace source_v1::dead
