#include "v1/registry/utils/secret/resolve.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "v1/registry/utils/secret/read_env_var.h"

namespace v1::registry::utils::secret {
namespace {

// Sets a variable for one test and removes it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
  ~ScopedEnv() { ::unsetenv(name_); }

 private:
  const char* name_;
};

TEST(ReadEnvVar, ValueIsReturnedUnchanged) {
  ScopedEnv env("TW_REG1_SECRET", "  value with line feed\n");
  EXPECT_EQ(read_env_var("TW_REG1_SECRET"), "  value with line feed\n");
  EXPECT_EQ(read_env_var(" TW_REG1_SECRET\n"), "  value with line feed\n");
}

TEST(ReadEnvVar, Failures) {
  ScopedEnv empty("TW_REG1_EMPTY", "");
  ScopedEnv bad("TW_REG1_NOT_UTF8", "ab\xFF");
  ::unsetenv("TW_REG1_MISSING");
  EXPECT_EQ(read_env_var(" \t").error(), "Variable name cannot be empty");
  EXPECT_EQ(read_env_var(" TW_REG1_MISSING\n").error(), "Environment variable 'TW_REG1_MISSING' not found");
  EXPECT_EQ(read_env_var("TW_REG1_EMPTY").error(), "Environment variable 'TW_REG1_EMPTY' not found");
  EXPECT_EQ(read_env_var("TW_REG1_NOT_UTF8").error(), "Environment variable 'TW_REG1_NOT_UTF8' not found");
}

TEST(ResolveSecret, HeldTextIsBorrowedUnchanged) {
  const std::string held = " kept as is \n";
  auto r = resolve(SecretSource::Held, held);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->is_owned());
  EXPECT_EQ(r->view().data(), held.data());
  EXPECT_EQ(resolve(SecretSource::Held, "")->view(), "");
}

TEST(ResolveSecret, EnvironmentAndFile) {
  ScopedEnv env("TW_REG1_TOKEN", "tok\n");
  auto from_env = resolve(SecretSource::EnvironmentVariable, "TW_REG1_TOKEN");
  ASSERT_TRUE(from_env);
  EXPECT_TRUE(from_env->is_owned());
  EXPECT_EQ(from_env->view(), "tok\n");

  tw::testing::TempDir dir;
  std::ofstream(dir / "token") << "tok\n";
  auto from_file = resolve(SecretSource::File, (dir / "token").string());
  ASSERT_TRUE(from_file);
  EXPECT_EQ(std::move(*from_file).take(), "tok");

  EXPECT_EQ(resolve(SecretSource::File, "  ").error(), "File path cannot be empty");
  EXPECT_EQ(resolve(SecretSource::EnvironmentVariable, "").error(), "Variable name cannot be empty");
}

}  // namespace
}  // namespace v1::registry::utils::secret
