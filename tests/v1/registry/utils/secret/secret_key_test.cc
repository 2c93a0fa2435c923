// Secret choices of the settings resolved by their variant.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "v1/registry/utils/secret/secret_key.h"

namespace v1::registry::utils::secret {
namespace {

TEST(SecretKeyResolve, EachVariant) {
  schema::SecretKey held{};
  held.value.secret = "s3cret";
  auto r = resolve_key(held);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->view(), "s3cret");
  EXPECT_FALSE(r->is_owned());

  ::setenv("TW_REG1B_SECRET", "from-env", 1);
  schema::SecretKey env{};
  env.variant = schema::SecretKey::kEnvironmentVariable;
  env.environmentVariable.variableName = "TW_REG1B_SECRET";
  r = resolve_key(env);
  ::unsetenv("TW_REG1B_SECRET");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->view(), "from-env");

  tw::testing::TempDir dir;
  std::ofstream(dir / "s") << "from-file";
  schema::SecretText file{};
  file.variant = schema::SecretText::kFile;
  file.file.filePath = (dir / "s").string();
  r = resolve_text(file);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->view(), "from-file");

  schema::SecretKey empty_name{};
  empty_name.variant = schema::SecretKey::kEnvironmentVariable;
  EXPECT_EQ(resolve_key(empty_name).error(), "Variable name cannot be empty");
}

TEST(SecretKeyResolve, OptionalForms) {
  auto none = resolve_key(schema::SecretKeyOptional{});
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  schema::SecretTextOptional text{};
  text.variant = schema::SecretTextOptional::kText;
  text.text.secret = "t";
  auto r = resolve_text(text);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->view(), "t");
  schema::SecretKeyOptional file{};
  file.variant = schema::SecretKeyOptional::kFile;
  EXPECT_EQ(resolve_key(file).error(), "File path cannot be empty");
}

}  // namespace
}  // namespace v1::registry::utils::secret
