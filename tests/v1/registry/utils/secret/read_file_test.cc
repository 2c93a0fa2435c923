#include "v1/registry/utils/secret/read_file.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace v1::registry::utils::secret {
namespace {

class ReadFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& contents) {
    auto p = dir_ / name;
    std::ofstream(p, std::ios::binary) << contents;
    return p.string();
  }
  tw::testing::TempDir dir_;
};

TEST_F(ReadFileTest, TrailingWhiteSpaceIsRemoved) {
  struct Case {
    const char* contents;
    const char* secret;
  } cases[] = {
      {"s3cret\n", "s3cret"},
      {"s3cret\r\n", "s3cret"},
      {"s3cret \t \n\n", "s3cret"},
      {"\nfirst line blank", "\nfirst line blank"},
      {"  inner  space\n", "  inner  space"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_file(write("f", c.contents)), c.secret) << c.contents;
}

TEST_F(ReadFileTest, PathIsTrimmed) {
  const std::string path = write("key", "k");
  EXPECT_EQ(read_file(" " + path + "\n"), "k");
}

TEST_F(ReadFileTest, Failures) {
  EXPECT_EQ(read_file("   ").error(), "File path cannot be empty");
  EXPECT_EQ(read_file("").error(), "File path cannot be empty");
  const std::string blank = write("blank", "   \n");
  EXPECT_EQ(read_file(blank).error(), "Secret in file '" + blank + "' is empty");
  const std::string bad = write("bad", "ab\xFF\n");
  EXPECT_EQ(read_file(bad).error(),
            "Failed to read secret from file '" + bad + "': stream did not contain valid UTF-8");
  const std::string missing = (dir_ / "missing").string();
  auto r = read_file(" " + missing);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Failed to read secret from file '" + missing + "': ")) << r.error();
  EXPECT_TRUE(r.error().ends_with("No such file or directory")) << r.error();
  auto dir = read_file(dir_.path().string());
  ASSERT_FALSE(dir);
  EXPECT_TRUE(dir.error().starts_with("Failed to read secret from file '")) << dir.error();
}

}  // namespace
}  // namespace v1::registry::utils::secret
