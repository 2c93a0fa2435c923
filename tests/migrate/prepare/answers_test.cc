#include "migrate/prepare/answers.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "migrate/mapping_engine.h"

namespace migrate::prepare {
namespace {

namespace fs = std::filesystem;

class PrepareAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tw_prepare_answers_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write_answers_text(std::string_view text) { std::ofstream(dir_ / "answers.toml") << text; }

  fs::path dir_;
};

TEST_F(PrepareAnswersTest, MissingFileIsEmptyForPrepareAndRefusedForRun) {
  auto existing = existing_answers(dir_);
  ASSERT_TRUE(existing.has_value());
  EXPECT_TRUE(existing->globals.empty());

  auto required = require_answers(dir_);
  ASSERT_FALSE(required.has_value());
  EXPECT_EQ(required.error().kind(), CommandError::Kind::Usage);
  EXPECT_EQ(required.error().to_string(), (dir_ / "answers.toml").string() + " not found; run prepare first");

  // A directory of that name counts as missing.
  fs::create_directories(dir_ / "answers.toml");
  EXPECT_TRUE(existing_answers(dir_).has_value());
  EXPECT_EQ(require_answers(dir_).error().to_string(), (dir_ / "answers.toml").string() + " not found; run prepare first");
}

TEST_F(PrepareAnswersTest, BadFileIsAUsageErrorWithTheReadersText) {
  write_answers_text("version = 2\n");
  EXPECT_EQ(existing_answers(dir_).error().to_string(), "answers: unsupported version 2");
  auto required = require_answers(dir_);
  ASSERT_FALSE(required.has_value());
  EXPECT_EQ(required.error().kind(), CommandError::Kind::Usage);
  EXPECT_EQ(required.error().to_string(), "answers: unsupported version 2");
}

TEST_F(PrepareAnswersTest, GlobalAnswersByQuestionNameAndEditionCheck) {
  struct Case {
    std::string_view text;
    bool passes;
  };
  const Case cases[] = {
      {"[global.blob_store]\nmode = \"copy\"\n", true},
      {"[global.edition]\nedition = \"enterprise\"\n", true},
      {"[global.edition]\nedition = 3\n", true},
      {"[global.edition]\nedition = \"oss\"\n", false},
  };
  for (const auto& c : cases) {
    write_answers_text(c.text);
    auto answers = require_answers(dir_);
    ASSERT_TRUE(answers.has_value()) << c.text;
    EXPECT_EQ(answers->globals.size(), 1u);
    auto checked = check_answers_edition(*answers);
    EXPECT_EQ(checked.has_value(), c.passes) << c.text;
    if (!c.passes) {
      EXPECT_EQ(checked.error().kind(), CommandError::Kind::Usage);
      EXPECT_EQ(checked.error().to_string(),
                "answers.toml selects the oss edition but this binary is the enterprise edition");
    }
  }
  write_answers_text("[global.blob_store]\nmode = \"copy\"\n");
  EXPECT_EQ(require_answers(dir_)->globals.at("blob_store").at("mode"), "copy");
}

// The built-in rule text loads against the compiled schemas of the full schema
// data, their EventType, MetricType and ExpressionVariable enumerations included.
TEST(BuildMappingEngine, LoadsTheBuiltInDataAgainstTheFullSchemas) {
  auto engine = load_builtin_mapping_engine();
  ASSERT_TRUE(engine.has_value()) << engine.error().to_string();
  std::size_t properties = 0;
  for (const auto& [schema, rules] : (*engine)->forward_rules().properties) properties += rules.size();
  std::size_t values = 0;
  for (const auto& [name, rules] : (*engine)->forward_rules().enums) values += rules.size();
  EXPECT_EQ((*engine)->forward_rules().properties.size(), 119u);
  EXPECT_EQ(properties, 212u);
  EXPECT_EQ(values, 159u);
  EXPECT_TRUE(build_mapping_engine(Answers{}).has_value());
}

TEST(BuildMappingEngine, TheBuiltInDataLoads) {
  // A load failure would be a Mapping error naming the rule text.
  auto engine = build_mapping_engine(Answers{});
  ASSERT_TRUE(engine) << engine.error().to_string();
  EXPECT_TRUE(*engine);
}

}  // namespace
}  // namespace migrate::prepare
