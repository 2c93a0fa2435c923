#include "v1/common/scripts/functions/function_table.h"

#include <gtest/gtest.h>

#include <optional>

#include "v1/sieve/compiler.h"
#include "v1/sieve/program.h"

namespace v1::common::scripts::functions {
namespace {

using sieve::FunctionEntry;
using sieve::FunctionRegistry;

std::optional<FunctionEntry> entry_of(const FunctionRegistry& table, const std::string& name) {
  auto it = table.map.find(name);
  if (it == table.map.end()) return std::nullopt;
  return it->second;
}

TEST(FunctionTable, BuiltinsByNumber) {
  FunctionRegistry table = build_function_table();
  EXPECT_EQ(table.map.size(), 66u);
  EXPECT_EQ(table.functions.size(), 66u);
  struct Case {
    const char* name;
    std::uint32_t number;
    std::uint32_t arguments;
  };
  // First and last row, each argument count, and the rows around the
  // count changes.
  for (const Case& c : {Case{"trim", 0, 1}, Case{"count_chars", 20, 1}, Case{"is_ip_in_cidr", 29, 2},
                        Case{"detect_file_type", 37, 1}, Case{"contains", 41, 2}, Case{"substring", 50, 3},
                        Case{"split_n", 55, 3}, Case{"hash", 59, 2}, Case{"is_encoding_problem", 60, 0},
                        Case{"mime_part_len", 65, 0}})
    EXPECT_EQ(entry_of(table, c.name), (FunctionEntry{c.number, c.arguments})) << c.name;
  EXPECT_EQ(entry_of(table, "Trim"), std::nullopt);
  EXPECT_EQ(entry_of(table, "query"), std::nullopt);
  for (const auto& [name, entry] : table.map) EXPECT_TRUE(table.functions[entry.id]) << name;
}

TEST(FunctionTable, SystemTableAddsHostFunctions) {
  FunctionRegistry table = build_system_function_table();
  EXPECT_EQ(table.map.size(), 79u);
  EXPECT_EQ(table.functions.size(), 66u);
  EXPECT_EQ(entry_of(table, "query"), (FunctionEntry{4294967293u, 3}));
  EXPECT_EQ(entry_of(table, "key_set"), (FunctionEntry{4294967289u, 4}));
  EXPECT_EQ(entry_of(table, "llm_prompt"), (FunctionEntry{4294967281u, 3}));
  EXPECT_EQ(entry_of(table, "contains"), (FunctionEntry{41, 2}));
}

TEST(FunctionTable, UserTableIsReducedAndRenumbered) {
  FunctionRegistry table = build_user_function_table();
  EXPECT_EQ(table.map.size(), 44u);
  EXPECT_EQ(table.functions.size(), 43u);
  EXPECT_EQ(entry_of(table, "trim"), (FunctionEntry{0, 1}));
  EXPECT_EQ(entry_of(table, "contains"), (FunctionEntry{29, 2}));
  EXPECT_EQ(entry_of(table, "substring"), (FunctionEntry{34, 3}));
  EXPECT_EQ(entry_of(table, "is_intersect"), (FunctionEntry{42, 2}));
  EXPECT_EQ(entry_of(table, "llm_prompt"), (FunctionEntry{4294967281u, 3}));
  for (const char* absent : {"hash", "img_metadata", "query", "detect_language", "mime_part_len"})
    EXPECT_EQ(entry_of(table, absent), std::nullopt) << absent;
}

TEST(FunctionTable, AddingANameTwiceKeepsTheSecondEntry) {
  FunctionRegistry table = build_function_table();
  add_host_function(table, "trim", 5, 2);
  EXPECT_EQ(entry_of(table, "trim"), (FunctionEntry{4294967290u, 2}));
  EXPECT_EQ(table.functions.size(), 66u);
}

// A script compiled against the user table calls "contains" by its number
// there: the call record of the expression (tag 23) holds 29 and 2.
TEST(FunctionTable, CompilerResolvesNamesThroughTheTable) {
  FunctionRegistry table = build_user_function_table();
  sieve::Compiler compiler = sieve::Compiler::create().with_function_map(table);
  auto program = compiler.compile("require \"vnd.tarnwick.expressions\"; eval \"contains('ab', 'b')\";");
  ASSERT_TRUE(program.has_value()) << program.error().to_string();
  const auto& values = program->values;
  ASSERT_EQ(values.size(), 16u * 4);  // capability, two texts, call
  const std::uint8_t* call = values.data() + 48;
  EXPECT_EQ(call[0], 23);
  EXPECT_EQ(call[2] | (call[3] << 8), 2);
  EXPECT_EQ(call[4], 29);
  auto unknown = sieve::Compiler::create().with_function_map(table).compile(
      "require \"vnd.tarnwick.expressions\"; eval \"hash('a', 'b')\";");
  EXPECT_FALSE(unknown.has_value());
}

}  // namespace
}  // namespace v1::common::scripts::functions
