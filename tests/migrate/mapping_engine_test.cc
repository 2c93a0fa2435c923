// The answers on file checked against the question catalogue, as run and
// verify do before they open any store.
#include "migrate/mapping_engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "migrate/prepare/answers.h"
#include "support/temp_dir.h"

namespace migrate {
namespace {

constexpr const char* kFittingAnswers = R"(version = 1

[global.categories]
include = ["settings", "principals", "mail"]

[global.changed_defaults]
policy = "recommended"
overrides = {}
)";

TEST(AnswersOnFile, AFieldOrValueNoQuestionTakesIsRefusedNamingIt) {
  auto engine = load_builtin_mapping_engine();
  ASSERT_TRUE(engine) << engine.error().to_string();
  struct Case {
    std::string from, to;  // a change of the fitting answers
    std::string error;     // empty: they fit
  } cases[] = {
      {"", "", ""},
      {"policy = \"recommended\"", "policy = \"recomended\"",
       "answers.toml does not fit its questions; correct it or run prepare:\n"
       "  changed_defaults: policy: recomended is not one of the options"},
      {"policy = \"recommended\"", "polcy = \"recommended\"",
       "answers.toml does not fit its questions; correct it or run prepare:\n"
       "  changed_defaults: unknown field polcy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    tw::testing::TempDir dir;
    std::string text = kFittingAnswers;
    if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
    std::ofstream(dir / "answers.toml") << text;
    auto answers = prepare::require_answers(dir.path());
    ASSERT_TRUE(answers) << answers.error().to_string();
    auto fits = check_answers_on_file(**engine, answers->answers);
    if (c.error.empty()) {
      EXPECT_TRUE(fits) << fits.error().to_string();
      continue;
    }
    ASSERT_FALSE(fits);
    EXPECT_EQ(fits.error().kind(), CommandError::Kind::Usage);
    EXPECT_EQ(fits.error().to_string(), c.error);
    EXPECT_FALSE(build_mapping_engine(*answers)) << "the engine is not built on such answers";
  }
}

}  // namespace
}  // namespace migrate
