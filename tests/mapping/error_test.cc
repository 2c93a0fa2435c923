#include <cerrno>

#include <gtest/gtest.h>

#include "mapping/error.h"

namespace mapping {
namespace {

TEST(MappingError, Texts) {
  const std::error_code missing(ENOENT, std::system_category());
  const std::vector<std::pair<Error, std::string>> cases = {
      {Error::io("/etc/rules.toml", missing), "/etc/rules.toml: No such file or directory"},
      {Error::json("answers.json", {"expected value", 3, 2, 1}), "answers.json: invalid JSON: expected value at line 2 column 1"},
      {Error::toml("rules.toml", {"unexpected character", 4, 7}), "rules.toml: invalid TOML: unexpected character at line 4 column 7"},
      {Error::schema("schema/Domain.json", "no type"), "schema/Domain.json: invalid schema: no type"},
      {Error::rule("F", "K", "D"), "F: rule K: D"},
      {Error::catalogue("question q1 has no text"), "prompts.toml: question q1 has no text"},
      {Error::answers("unknown question q9"), "answers: unknown question q9"},
      {Error::schema(std::string("a\xFF" "b.json"), "x"), "a\xEF\xBF\xBD" "b.json: invalid schema: x"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.to_string(), text);
}

TEST(MappingError, OnlyIoJsonAndTomlHaveACause) {
  EXPECT_EQ(Error::io("p", std::error_code(ENOENT, std::system_category())).source_text(), "No such file or directory");
  EXPECT_EQ(Error::json("f", {"m", 1, 1, 1}).source_text(), "m at line 1 column 1");
  EXPECT_EQ(Error::toml("f", {"m", 2, 3}).source_text(), "m at line 2 column 3");
  EXPECT_EQ(Error::schema("f", "d").source_text(), std::nullopt);
  EXPECT_EQ(Error::rule("f", "k", "d").source_text(), std::nullopt);
  EXPECT_EQ(Error::catalogue("d").source_text(), std::nullopt);
  EXPECT_EQ(Error::answers("d").source_text(), std::nullopt);
}

TEST(MappingError, KindsAndDebugForms) {
  EXPECT_EQ(Error::catalogue("d").kind(), Error::Kind::Catalogue);
  EXPECT_EQ(Error::answers("d").kind(), Error::Kind::Answers);
  EXPECT_EQ(Error::catalogue("say \"x\"").debug_string(), R"(Catalogue("say \"x\""))");
  EXPECT_EQ(Error::rule("f", "k", "d").debug_string(), R"(Rule { file: "f", key: "k", detail: "d" })");
  EXPECT_EQ(Error::answers("a\nb").debug_string(), R"(Answers { detail: "a\nb" })");
}

}  // namespace
}  // namespace mapping
