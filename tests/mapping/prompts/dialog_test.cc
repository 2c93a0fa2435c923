#include "mapping/prompts/dialog.h"

#include <algorithm>
#include <deque>
#include <sstream>

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"

namespace mapping::prompts {
namespace {

using platform::json::Json;

// Lines typed by the operator; the end of the list is the end of the input.
class ScriptedInput : public AnswerInput {
 public:
  explicit ScriptedInput(std::deque<std::string> lines) : lines_(std::move(lines)) {}
  std::expected<std::size_t, std::error_code> read_line(std::string& line) override {
    if (lines_.empty()) return 0;
    line += lines_.front();
    lines_.pop_front();
    return line.size();
  }
  std::expected<std::size_t, std::error_code> read_hidden_line(std::ostream& out, std::string& line) override {
    ++hidden_reads;
    auto read = read_line(line);
    out << '\n';
    return read;
  }
  int hidden_reads = 0;

 private:
  std::deque<std::string> lines_;
};

class PrepareDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = mapping::testing::fixture_engine();
    input_.engine = engine_.get();
    input_.options.external_blob_store = true;
  }
  std::shared_ptr<LoadedEngine> engine_;
  PrepareInput input_;
};

TEST_F(PrepareDialogTest, AsksEachOpenQuestionAndRecordsTheAnswers) {
  Answers answers;
  // blob_store (2 options), categories (kept), changed_defaults (3 options), confirm.
  ScriptedInput lines({"0\n", "copy\n", "\n", "0\n", " 2 \n", "\n"});
  std::ostringstream out;
  auto result = run_prepare_dialog(input_, answers, lines, out);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_FALSE(result->declined);
  EXPECT_EQ(result->outcome.answered_now, 3u);
  EXPECT_TRUE(result->outcome.unresolved.empty());
  const std::string text = out.str();
  EXPECT_TRUE(text.starts_with("tarnwick-migrate prepare: review how the v0.16 settings are converted to v1.\n"
                               "Press Enter to accept the value in brackets.\n\n==== Target ====\n\nBlob store\n"))
      << text;
  EXPECT_NE(text.find("  choose 1-2 or one of the listed values\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  choose 1-3 or one of the listed values\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("Every question has an answer; run can start.\n\n"
                             "Write answers.toml and prepare-report.txt? [Y/n] "))
      << text;
  EXPECT_EQ(answers.global.at(PromptId::blob_store), (FieldAnswers{{"mode", Json("copy")}}));
  EXPECT_EQ(answers.global.at(PromptId::changed_defaults).at("policy"), Json("pin"));
  EXPECT_TRUE(answers.global.at(PromptId::categories).at("include").is_array());
}

TEST_F(PrepareDialogTest, EndOfInputWhileAQuestionIsOpen) {
  Answers answers;
  ScriptedInput lines({"1\n"});
  std::ostringstream out;
  auto result = run_prepare_dialog(input_, answers, lines, out);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, DialogError::Kind::end_of_input);
  EXPECT_EQ(result.error().message, "input closed before all questions were answered");
}

TEST_F(PrepareDialogTest, ConfirmationAcceptsEnterEndOfInputAndYes) {
  Answers answers;
  for (const auto prompt : {PromptId::blob_store, PromptId::categories, PromptId::changed_defaults})
    answers.global[prompt] = {};
  const struct {
    std::deque<std::string> lines;
    bool declined;
  } cases[] = {{{"\n"}, false}, {{}, false}, {{"y\n"}, false}, {{"Yes\n"}, false},
               {{"n\n"}, true}, {{"no\n"}, true}, {{"nope\n"}, true}};
  for (const auto& c : cases) {
    ScriptedInput lines(c.lines);
    std::ostringstream out;
    auto result = run_prepare_dialog(input_, answers, lines, out);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->declined, c.declined) << (c.lines.empty() ? "<end>" : c.lines.front());
    EXPECT_EQ(result->outcome.answered_now, 0u);
  }
}

Field choice_field(std::size_t options) {
  Field field;
  field.name = "f";
  field.label = "Pick";
  field.kind.tag = FieldKind::Tag::choice;
  for (std::size_t i = 1; i <= options; ++i)
    field.kind.options.push_back({"v" + std::to_string(i), "Label " + std::to_string(i)});
  return field;
}

TEST(PrepareFieldText, EnteredTextsByKind) {
  Field choice = choice_field(3);
  Field multi = choice;
  multi.kind.tag = FieldKind::Tag::multi_choice;
  Field flag;
  flag.kind.tag = FieldKind::Tag::boolean;
  Field low;
  low.kind.tag = FieldKind::Tag::number;
  low.kind.min = 600000;
  Field ranged = low;
  ranged.kind.min = 1;
  ranged.kind.max = 16;
  Field list;
  list.kind.tag = FieldKind::Tag::list;
  Field object;
  object.kind.tag = FieldKind::Tag::object;
  object.kind.schema = "x:Thing";

  const std::string choose = "choose 1-3 or one of the listed values";
  const struct {
    const Field* field;
    std::string_view text;
    std::optional<Json> value;  // none: rejected with `error`
    std::string error;
  } cases[] = {
      {&choice, "2", Json("v2"), ""},
      {&choice, "+3", Json("v3"), ""},
      {&choice, "v1", Json("v1"), ""},
      {&choice, "0", {}, choose},
      {&choice, "4", {}, choose},
      {&choice, "-1", {}, choose},
      {&choice, "V1", {}, choose},
      {&choice, "Label 1", {}, choose},
      {&multi, "1, 3,, 2 ", Json::array({"v1", "v3", "v2"}), ""},
      {&multi, ",", Json::array(), ""},
      {&multi, "1,9", {}, choose},
      {&flag, "YES", Json(true), ""},
      {&flag, "Y", Json(true), ""},
      {&flag, "true", Json(true), ""},
      {&flag, "N", Json(false), ""},
      {&flag, "false", Json(false), ""},
      {&flag, "0", {}, "answer y or n"},
      {&flag, "ok", {}, "answer y or n"},
      {&low, "599999", {}, "the value is out of range"},
      {&low, "600000", Json(600000), ""},
      {&low, "1e6", Json(1000000), ""},
      {&low, "abc", {}, "enter a number"},
      {&low, "nan", {}, "enter a number"},
      {&low, "inf", {}, "enter a number"},
      {&ranged, "1", Json(1), ""},
      {&ranged, "16", Json(16), ""},
      {&ranged, "17", {}, "the value is out of range"},
      {&ranged, "0.5", {}, "the value is out of range"},
      {&ranged, "2.5", Json(2.5), ""},
      {&list, "a, b,,c", Json::array({"a", "b", "c"}), ""},
  };
  for (const auto& c : cases) {
    auto parsed = parse_field_text(*c.field, c.text);
    if (c.value) {
      ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
      EXPECT_TRUE(platform::json::strict_equal(*parsed, *c.value)) << c.text << " gave " << parsed->dump();
    } else {
      ASSERT_FALSE(parsed.has_value()) << c.text;
      EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
  }
  auto bad_json = parse_field_text(object, "{");
  ASSERT_FALSE(bad_json.has_value());
  EXPECT_TRUE(bad_json.error().starts_with("invalid JSON: ")) << bad_json.error();
}

TEST(PrepareFieldText, QuestionLinesAndCurrentValues) {
  Field secret;
  secret.label = "Client secret";
  secret.kind.tag = FieldKind::Tag::secret;
  EXPECT_EQ(field_prompt_text(secret, Json("hunter2")), "  Client secret [keep current]: ");
  Field list;
  list.label = "Audiences";
  list.kind.tag = FieldKind::Tag::list;
  EXPECT_EQ(field_prompt_text(list, Json::array()), "  Audiences (comma separated) []: ");
  Field number;
  number.label = "Lifetime";
  number.kind.tag = FieldKind::Tag::number;
  number.kind.min = 600000;
  EXPECT_EQ(field_prompt_text(number, std::nullopt), "  Lifetime (600000 to +inf): ");
  EXPECT_EQ(field_prompt_text(choice_field(2), Json("v1")),
            "  Pick\n    1) Label 1 [v1]\n    2) Label 2 [v2]\n [v1]: ");
  EXPECT_EQ(display_value(Json::array({"settings", "mail"})), "settings, mail");
  EXPECT_EQ(display_value(Json{{"a", 1}}), "{\"a\":1}");
}

TEST(PrepareSummary, EmptyPlanAndOpenItems) {
  PrepareOutcome outcome;
  EXPECT_EQ(render_summary(outcome),
            "\nSummary: 0 objects to write, 0 dropped, 0 warnings, 0 errors, 0 questions answered now.\n"
            "Every question has an answer; run can start.\n");
  outcome.unreadable = {{"x:Domain", 7}, {"x:Email", std::nullopt}};
  outcome.unresolved = {"the conversion was aborted", "blob_store: not answered"};
  outcome.answered_now = 2;
  outcome.plan.objects.push_back({ObjectId::singleton(), "x:BlobStore", ObjectId::singleton(), "x:BlobStore",
                                  Json{{"@type", "S3"}}});
  EXPECT_EQ(render_summary(outcome),
            "\nSummary: 1 objects to write, 0 dropped, 0 warnings, 0 errors, 2 questions answered now.\n"
            "Warning: 2 settings objects are unreadable in the v0.16 store and also ignored by v0.16.27; they are "
            "not migrated, recreate them in v1 if needed:\n"
            "  x:Domain/7\n  x:Email\n"
            "With the spam_model category, run --final overwrites the spam classifier and trainer models under "
            "their fixed keys in the external S3 blob store, after its verification passed. v0.16 uses the same "
            "keys and cannot read the v1 format; a later rollback into this blob store refuses to start unless it "
            "is told to write the v0.16 model back (--allow-shared-deletes) or to keep the v1 model "
            "(--keep-v1-spam-model).\n"
            "run will refuse to start until these are resolved:\n"
            "  the conversion was aborted\n  blob_store: not answered\n");
}

TEST_F(PrepareDialogTest, UnresolvedItemsOfAnswers) {
  Answers answers;
  answers.global[PromptId::blob_store] = {{"mode", Json("elsewhere")}, {"zz", Json(1)}, {"aa", Json(2)}};
  const auto outcome = validate_answers(input_, answers);
  ASSERT_GE(outcome.unresolved.size(), 3u);
  EXPECT_EQ(outcome.unresolved[0], "blob_store: unknown field aa");
  EXPECT_EQ(outcome.unresolved[1], "blob_store: unknown field zz");
  EXPECT_TRUE(outcome.unresolved[2].starts_with("blob_store: mode: ")) << outcome.unresolved[2];
  EXPECT_NE(std::find(outcome.unresolved.begin(), outcome.unresolved.end(), "categories: not answered"),
            outcome.unresolved.end());
}

}  // namespace
}  // namespace mapping::prompts
