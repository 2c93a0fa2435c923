// The registry handle opens the data store its local registry file names.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "v1/store/registry/build.h"

namespace v1::store {
namespace {

std::optional<std::string> no_env(std::string_view) { return std::nullopt; }

TEST(RegistryBuildOpensTheStore, SqliteFromTheLocalFile) {
  tw::testing::TempDir dir;
  const auto local = dir.path() / "local.json";
  const auto db = dir.path() / "data.db";
  std::ofstream(local) << R"({"@type": "Sqlite", "path": ")" << db.string() << R"("})";
  auto registry = build_registry(local.string(), std::nullopt, no_env);
  ASSERT_TRUE(registry) << registry.error();
  EXPECT_EQ(registry->store().kind(), StoreKind::Sqlite);
  EXPECT_FALSE(registry->settings().recovery_mode);
}

TEST(RegistryBuildOpensTheStore, FoundationDbIsRefused) {
  tw::testing::TempDir dir;
  const auto local = dir.path() / "local.json";
  std::ofstream(local) << R"({"@type": "FoundationDb"})";
  auto registry = build_registry(local.string(), std::nullopt, no_env);
  ASSERT_FALSE(registry);
  EXPECT_EQ(registry.error(), "Binary was not compiled with the selected data store backend");
}

}  // namespace
}  // namespace v1::store
