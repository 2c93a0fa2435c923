#include "generic/trc/diag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace generic::trc {
namespace {

std::string render(const std::function<void(DiagWriter&)>& f, DiagLayout layout = DiagLayout::Compact) {
  DiagWriter w(layout);
  f(w);
  return w.take();
}

TEST(DiagWriterTest, FloatRule) {
  const std::pair<double, std::string_view> cases[] = {
      {0.5, "0.5"},
      {3.0, "3.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-5"},
      {1.5e-5, "1.5e-5"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {-2.5e20, "-2.5e20"},
      {0.1, "0.1"},
      {123456.789, "123456.789"},
      {1e300, "1e300"},
      {5e-324, "5e-324"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(diag_float(value), text) << text;
}

TEST(DiagWriterTest, TextEscapes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"abc", R"("abc")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string_view("nul\0", 4), R"("nul\0")"},
      {"\x1b[0m", R"("\u{1b}[0m")"},
      {"\x7f", R"("\u{7f}")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\xe2\x80\x8b", R"("\u{200b}")"},
      {"\xff", R"("\u{fffd}")"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(render([&](DiagWriter& w) { w.text(in); }), out) << out;
}

TEST(DiagWriterTest, Identifiers) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"@type", "Type"}, {"id", "Id"}, {"maxConnections", "MaxConnections"}, {"Name", "Name"}, {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(render([&](DiagWriter& w) { w.identifier(in); }), out) << in;
}

// Writer layouts of tuples with two members, lists inside tuples, records
// and units, in the shapes of the store-state and limit forms.
TEST(DiagWriterTest, TupleRecordAndUnitLayouts) {
  const std::pair<std::function<void(DiagWriter&)>, std::string_view> cases[] = {
      {[](DiagWriter& w) { w.open_tuple("Integer").item().sint(42).item().word("Int8").close(); }, "Integer(42, Int8)"},
      {[](DiagWriter& w) {
         w.open_tuple("Ids").item().open_list();
         for (uint32_t id : {1u, 2u, 3u}) w.item().uint(id);
         w.close().close();
       },
       "Ids([1, 2, 3])"},
      {[](DiagWriter& w) { w.word("Empty"); }, "Empty"},
      {[](DiagWriter& w) { w.open_record("Initialized").field("schema_version").uint(3).close(); },
       "Initialized { schema_version: 3 }"},
      {[](DiagWriter& w) { w.open_record("Depth").field("depth").uint(9).field("max").uint(8).close(); },
       "Depth { depth: 9, max: 8 }"},
      {[](DiagWriter& w) { w.open_record("EntrySize").field("size").uint(70000).field("max").uint(65536).close(); },
       "EntrySize { size: 70000, max: 65536 }"},
      {[](DiagWriter& w) {
         w.open_record("ContainerSize").field("size").uint(2000000).field("max").uint(1048576).close();
       },
       "ContainerSize { size: 2000000, max: 1048576 }"},
      {[](DiagWriter& w) { w.open_record("Entries").field("count").uint(300).field("max").uint(256).close(); },
       "Entries { count: 300, max: 256 }"},
      {[](DiagWriter& w) { w.open_record("Sample").field("percent").uint(1).close(); }, "Sample { percent: 1 }"},
      {[](DiagWriter& w) { w.word("Full"); }, "Full"},
      {[](DiagWriter& w) { w.open_record("Unit").close(); }, "Unit"},
      {[](DiagWriter& w) { w.open_tuple("Unit").close(); }, "Unit"},
  };
  for (const auto& [f, text] : cases) EXPECT_EQ(render(f), text);
}

// Nested records, optional members and lists of records, in the shape of
// the registry errors that carry object ids and validation findings.
void object_id(DiagWriter& w, std::string_view kind, uint64_t id) {
  w.open_record("ObjectId").field("object").word(kind).field("id").open_tuple("Id").item().uint(id).close().close();
}

TEST(DiagWriterTest, NestedRecordLayouts) {
  EXPECT_EQ(render([](DiagWriter& w) {
              w.open_record("NotFound").field("object_id");
              object_id(w, "Domain", 3);
              w.close();
            }),
            "NotFound { object_id: ObjectId { object: Domain, id: Id(3) } }");
  const auto validation = [](DiagWriter& w) {
    w.open_record("Validation").field("object_id");
    object_id(w, "Account", 5);
    w.field("errors").open_list();
    w.item().open_record("Required").field("property").capitalized("name").close();
    w.item().open_record("MaxLength").field("property").capitalized("description").field("required").uint(255).close();
    w.close().close();
  };
  EXPECT_EQ(render(validation),
            "Validation { object_id: ObjectId { object: Account, id: Id(5) }, errors: [Required { property: Name }, "
            "MaxLength { property: Description, required: 255 }] }");
  EXPECT_EQ(render(validation, DiagLayout::MultiLine),
            "Validation {\n"
            "    object_id: ObjectId {\n"
            "        object: Account,\n"
            "        id: Id(\n"
            "            5,\n"
            "        ),\n"
            "    },\n"
            "    errors: [\n"
            "        Required {\n"
            "            property: Name,\n"
            "        },\n"
            "        MaxLength {\n"
            "            property: Description,\n"
            "            required: 255,\n"
            "        },\n"
            "    ],\n"
            "}");
  EXPECT_EQ(render([](DiagWriter& w) {
              w.open_record("Validation").field("object_id");
              object_id(w, "Account", 0);
              w.field("errors").open_list().close().close();
            }),
            "Validation { object_id: ObjectId { object: Account, id: Id(0) }, errors: [] }");
  EXPECT_EQ(render([](DiagWriter& w) {
              w.open_record("MinValue").field("property").capitalized("maxConnections").field("required").sint(-5).close();
            }),
            "MinValue { property: MaxConnections, required: -5 }");
  EXPECT_EQ(render([](DiagWriter& w) {
              w.open_record("Invalid").field("property").capitalized("id").field("value").text("a\"b\\c").close();
            }),
            R"(Invalid { property: Id, value: "a\"b\\c" })");
  EXPECT_EQ(render([](DiagWriter& w) { w.open_record("Internal").field("object_id").none().close(); }),
            "Internal { object_id: None }");
  EXPECT_EQ(render([](DiagWriter& w) {
              w.open_record("Internal").field("object_id").open_some();
              object_id(w, "Domain", 7);
              w.close().close();
            }),
            "Internal { object_id: Some(ObjectId { object: Domain, id: Id(7) }) }");
}

TEST(DiagWriterTest, MultiLineEmptyListAndPair) {
  EXPECT_EQ(render([](DiagWriter& w) { w.open_list().close(); }, DiagLayout::MultiLine), "[]");
  EXPECT_EQ(render([](DiagWriter& w) { w.open_tuple("").item().uint(1).item().text("x").close(); }), "(1, \"x\")");
  EXPECT_EQ(render([](DiagWriter& w) { w.open_tuple("").item().uint(1).item().text("x").close(); },
                   DiagLayout::MultiLine),
            "(\n    1,\n    \"x\",\n)");
  // The multi-line layout does not change a number.
  EXPECT_EQ(render([](DiagWriter& w) { w.open_tuple("Float").item().float64(1e16).close(); }, DiagLayout::MultiLine),
            "Float(\n    1e16,\n)");
}

}  // namespace
}  // namespace generic::trc
