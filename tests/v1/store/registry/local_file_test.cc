// The local registry file: absence, read and parse failures, and the mode
// of a written file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "../error_helpers.h"
#include "support/temp_dir.h"
#include "v1/registry/schema/address_book.h"
#include "v1/store/registry/registry.h"

namespace v1::store {
namespace {

using v1::registry::ObjectType;
using namespace v1::store::testing;

const ObjectType kDataStore(28);

Registry at(const std::filesystem::path& path) {
  Registry::Settings settings;
  settings.local_path = path.string();
  return Registry(Store(), std::move(settings));
}

void write_text(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(LocalRegistryFileTest, MissingFilesAreAbsent) {
  tw::testing::TempDir dir;
  for (const auto& path : {dir / "none.json", dir / "missing" / "none.json"}) {
    auto local = at(path).get_local();
    ASSERT_TRUE(local);
    EXPECT_FALSE(*local);
    auto got = at(path).get(kDataStore, 12345);
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
  }
}

TEST(LocalRegistryFileTest, ReadAndParseFailures) {
  tw::testing::TempDir dir;
  const auto path = dir / "local.json";
  const std::string read_prefix = "Failed to read data store settings at " + path.string() + ": ";
  const std::string parse_prefix = "Failed to parse data store settings at " + path.string() + ": ";
  struct Case {
    std::string text;
    std::string prefix;
  };
  for (const Case& c : {Case{"", parse_prefix}, Case{"{\"@type\": \"Sqlite\"} {}", parse_prefix},
                        Case{"{", parse_prefix}, Case{std::string("\xFF\xFE"), read_prefix}}) {
    write_text(path, c.text);
    auto local = at(path).get_local();
    ASSERT_FALSE(local);
    EXPECT_TRUE(local.error().starts_with(c.prefix)) << local.error();
    auto got = at(path).get(kDataStore, 1);
    ASSERT_FALSE(got);
    EXPECT_EQ(event_name(got.error()), "registry.local-read-error");
    EXPECT_EQ(context_keys(got.error()), (std::vector<std::string>{"causedBy", "reason"}));
    EXPECT_EQ(text_of(got.error(), trc::Key::Reason), local.error());
  }
}

TEST(LocalRegistryFileTest, WrittenFilesAreCompactJsonWithMode0600) {
  tw::testing::TempDir dir;
  const auto path = dir / "local.json";
  write_text(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const auto object = v1::registry::Object::from(v1::registry::schema::AddressBook{});
  ASSERT_TRUE(at(path).write_local(object));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(platform::json::Json::parse(text), object.serialize());
  EXPECT_EQ(text.find('\n'), std::string::npos);

  auto failed = at(dir / "missing" / "local.json").write_local(object);
  ASSERT_FALSE(failed);
  EXPECT_EQ(event_name(failed.error()), "registry.local-write-error");
  EXPECT_EQ(context_keys(failed.error()), (std::vector<std::string>{"causedBy", "reason"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace v1::store
