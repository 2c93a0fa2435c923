// Every built-in expression default of the version 0.16 schema data
// compiles.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/toml/toml.h"
#include "support/paths.h"
#include "v016/common/expr/parser.h"

namespace v016::common::expr {
namespace {

void check_text(const std::string& where, std::string_view text, int& count) {
  if (text.empty()) return;
  ++count;
  auto r = parser::compile(text, {}, {});
  EXPECT_TRUE(r.has_value()) << where << ": " << text << ": " << (r ? "" : r.error());
}

TEST(SchemaDefaults, AllCompile) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tw::testing::source_dir() / "schema" / "v016")) {
    if (entry.path().extension() != ".toml") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    auto doc = platform::toml::parse(text.str());
    ASSERT_TRUE(doc.has_value()) << entry.path();
    const auto* structs = (*doc)["struct"].as_table();
    if (!structs) continue;
    for (const auto& [name, def] : *structs) {
      const auto* fields = def.as_table() ? (*def.as_table())["fields"].as_array() : nullptr;
      if (!fields) continue;
      for (const auto& f : *fields) {
        const auto* field = f.as_table();
        if (!field || (*field)["type"].value_or(std::string()) != "Expression") continue;
        const auto* d = (*field)["default"].as_table();
        if (!d) continue;
        std::string where = std::string(name.str()) + "." + (*field)["name"].value_or(std::string());
        check_text(where, (*d)["else"].value_or(std::string()), count);
        if (const auto* match = (*d)["match"].as_array())
          for (const auto& m : *match) {
            const auto* mt = m.as_table();
            if (!mt) continue;
            check_text(where, (*mt)["if"].value_or(std::string()), count);
            check_text(where, (*mt)["then"].value_or(std::string()), count);
          }
      }
    }
  }
  EXPECT_GT(count, 50);
}

}  // namespace
}  // namespace v016::common::expr
