#include "mapping/answers_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "mapping/builtin.h"

namespace mapping {
namespace {

namespace fs = std::filesystem;
using platform::json::Json;

constexpr std::string_view kHeader =
    "# Answers for tarnwick-migrate and vantrel/convert_plan.py.\n"
    "# Written by `prepare`; it can be edited by hand. Fields left out take the\n"
    "# recommended value shown in the comments. Secrets are stored in clear.\n"
    "\n"
    "version = 1\n";

class AnswersFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tw_answers_file_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    auto loaded = load_catalogue(builtin_catalogue_text());
    ASSERT_TRUE(loaded.has_value());
    catalogue_ = std::move(*loaded);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write_text(std::string_view text) {
    const auto path = dir_ / "answers.toml";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  Catalogue catalogue_;
};

TEST_F(AnswersFileTest, ReaderRefusesBadFilesWithItsMessage) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"version = 2\n", "answers: unsupported version 2"},
      {"version = \"1\"\n", "answers: unsupported version \"1\""},
      {"other = 1\n", "answers: unexpected key other"},
      {"global = 3\n", "answers: unexpected key global"},
      {"[global.nope]\n", "answers: unknown prompt nope"},
      {"[global]\nblob_store = 4\n", "answers: blob_store must be a table"},
      {"[instance]\noidc_directory = 4\n", "answers: instance.oidc_directory must be a table"},
      {"[instance.oidc_directory]\n\"Directory/b\" = 4\n", "answers: Directory/b must be a table"},
      {"[instance.oidc_directory.\"\"]\n", "answers: invalid object key "},
      {"[instance.oidc_directory.\"/b\"]\n", "answers: invalid object key /b"},
      {"[instance.oidc_directory.\"x:Directory/\"]\n", "answers: invalid object key x:Directory/"},
      {"[instance.oidc_directory.\"x:Directory/B\"]\n", "answers: invalid object key x:Directory/B"},
      {"[instance.oidc_directory.\"x:Directory/bbbbbbbbbbbbbb\"]\n",
       "answers: invalid object key x:Directory/bbbbbbbbbbbbbb"},
      // A problem under global is found before one in version (keys in byte order).
      {"version = 9\n[global.nope]\n", "answers: unknown prompt nope"},
  };
  for (const auto& c : cases) {
    auto loaded = load_answers(write_text(c.text));
    ASSERT_FALSE(loaded.has_value()) << c.text;
    EXPECT_EQ(loaded.error().kind(), Error::Kind::Answers) << c.text;
    EXPECT_EQ(loaded.error().to_string(), c.message) << c.text;
  }
}

TEST_F(AnswersFileTest, ReaderSyntaxAndAccessErrors) {
  auto twice = load_answers(write_text("version = 1\nversion = 1\n"));
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().kind(), Error::Kind::Toml);
  EXPECT_TRUE(twice.error().to_string().starts_with("answers.toml: invalid TOML: ")) << twice.error().to_string();

  auto missing = load_answers(dir_ / "none.toml");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), Error::Kind::Io);
}

TEST_F(AnswersFileTest, ReaderLoadsAnswersByPromptAndObject) {
  for (const auto* text : {"", "version = 1\n"}) {
    auto empty = load_answers(write_text(text));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->global.empty() && empty->instance.empty());
  }
  auto loaded = load_answers(write_text(
      "version = 1\n"
      "[global.target_store]\nanything = 1\n"
      "[global.blob_store]\nmode = \"copy\"\nratio = nan\n"
      "[instance.oidc_directory.\"Directory/b\"]\nfrom = \"short\"\n"
      "[instance.oidc_directory.\"x:Directory/b\"]\nfrom = \"prefixed\"\n"
      "[instance.oidc_directory.\"x:Directory/#\"]\nfrom = \"named\"\n"
      "[instance.oidc_directory.\"x:Directory/=k\"]\nfrom = \"keyed\"\n"));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().to_string();
  ASSERT_EQ(loaded->global.size(), 1u);
  const auto* blob = loaded->lookup(PromptId::blob_store);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->at("mode"), Json("copy"));
  EXPECT_TRUE(blob->at("ratio").is_null());

  ASSERT_EQ(loaded->instance.size(), 3u);
  const ObjectRef one{ObjectId::numeric(1), "x:Directory"};
  const ObjectRef named{ObjectId::named(""), "x:Directory"};
  const ObjectRef keyed{ObjectId::keyed("k"), "x:Directory"};
  // The later key in byte order wins.
  EXPECT_EQ(loaded->lookup(PromptId::oidc_directory, &one)->at("from"), Json("prefixed"));
  EXPECT_EQ(loaded->lookup(PromptId::oidc_directory, &named)->at("from"), Json("named"));
  EXPECT_EQ(loaded->lookup(PromptId::oidc_directory, &keyed)->at("from"), Json("keyed"));
}

TEST_F(AnswersFileTest, LookupNeverCrossesObjectsOrScopes) {
  Answers answers;
  const ObjectRef five{ObjectId::numeric(5), "x:DnsServer"};
  answers.instance[{PromptId::dns_sig0, five.kind, five.id}] = {{"a", Json(1)}};
  const ObjectRef six{ObjectId::numeric(6), "x:DnsServer"};
  const ObjectRef other_kind{ObjectId::numeric(5), "x:Other"};
  const ObjectRef hash{ObjectId::named("t"), "x:Role"};
  const ObjectRef equals{ObjectId::keyed("t"), "x:Role"};
  answers.instance[{PromptId::dns_sig0, hash.kind, hash.id}] = {{"b", Json(2)}};
  EXPECT_NE(answers.lookup(PromptId::dns_sig0, &five), nullptr);
  EXPECT_EQ(answers.lookup(PromptId::dns_sig0, &six), nullptr);
  EXPECT_EQ(answers.lookup(PromptId::dns_sig0, &other_kind), nullptr);
  EXPECT_EQ(answers.lookup(PromptId::dns_sig0), nullptr);
  EXPECT_EQ(answers.lookup(PromptId::dns_sig0, &equals), nullptr);
  EXPECT_EQ(Answers{}.lookup(PromptId::dns_sig0, &five), nullptr);
}

TEST_F(AnswersFileTest, NoQuestionsNoAnswersIsTheHeaderAlone) {
  const auto path = dir_ / "answers.toml";
  ASSERT_TRUE(write_answers(Answers{}, path, catalogue_, {}).has_value());
  EXPECT_EQ(read_text(path), kHeader);
}

TEST_F(AnswersFileTest, UnansweredQuestionIsACommentedTemplate) {
  const std::vector<PromptUse> uses{{PromptId::blob_store, std::nullopt, {}, {{"mode", Json("reuse")}}}};
  const auto text = answers_text(Answers{}, catalogue_, uses);
  EXPECT_TRUE(text.starts_with(std::string(kHeader) + "\n# ==== Target ====\n\n# Blob store\n# v0.16: Message ")) << text;
  EXPECT_TRUE(text.ends_with(
      "#   mode: External blob store (reuse, copy); recommended \"reuse\"\n"
      "# Not answered yet: uncomment the table to accept the recommended values.\n"
      "# [global.blob_store]\n"
      "# mode = \"reuse\"\n"))
      << text;
}

TEST_F(AnswersFileTest, AnsweredAndStaleAnswersAreWrittenBackAndReadAgain) {
  Answers answers;
  const ObjectRef dir{ObjectId::numeric(1), "x:Directory"};
  answers.instance[{PromptId::oidc_directory, dir.kind, dir.id}] = {
      {"opaque_token_validation", Json("none")},
      {"introspection_client_id", Json("dropped because of its condition")},
      {"zz_hand_added", Json("kept")}};
  answers.global[PromptId::blob_store] = {{"mode", Json("copy")}};
  const ObjectRef gone{ObjectId::named("old"), "x:Directory"};
  answers.instance[{PromptId::oidc_directory, gone.kind, gone.id}] = {{"skip_audience_validation", Json(true)}};

  const std::vector<PromptUse> uses{{PromptId::oidc_directory, dir, {{"issuerUrl", "\"https://id\""}}, {}}};
  const auto path = dir_ / "answers.toml";
  ASSERT_TRUE(write_answers(answers, path, catalogue_, uses).has_value());
  const auto text = read_text(path);
  EXPECT_NE(text.find("# Source issuerUrl: \"https://id\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[instance.oidc_directory.\"x:Directory/b\"]\nopaque_token_validation = \"none\"\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("dropped because of its condition"), std::string::npos);
  EXPECT_TRUE(text.ends_with(
      "\n# ==== Answers that no longer apply to the source ====\n"
      "\n[global.blob_store]\nmode = \"copy\"\n"
      "\n[instance.oidc_directory.\"x:Directory/#old\"]\nskip_audience_validation = true\n"))
      << text;

  auto again = load_answers(path);
  ASSERT_TRUE(again.has_value()) << again.error().to_string();
  auto expected = answers;
  expected.instance[{PromptId::oidc_directory, dir.kind, dir.id}].erase("introspection_client_id");
  EXPECT_EQ(again->global, expected.global);
  EXPECT_EQ(again->instance, expected.instance);
}

TEST_F(AnswersFileTest, ValuesInTomlNotation) {
  struct Case {
    Json value;
    std::string_view toml;
  };
  const Case cases[] = {
      {Json(true), "true"},
      {Json(42), "42"},
      {Json(0.5), "0.5"},
      {Json(1.0), "1.0"},
      {Json("plain\ttab"), "\"plain\ttab\""},
      {Json("say \"hi\""), "'say \"hi\"'"},
      {Json("it's \"x\""), "\"\"\"it's \"x\"\"\"\""},
      {Json("a\\b 'c'"), "'''a\\b 'c''''"},
      {Json("line\none"), "\"\"\"line\none\"\"\""},
      {Json("bell\x07"), "\"bell\\u0007\""},
      {Json::array(), "[]"},
      {Json::array({"settings", "mail"}), "[\"settings\", \"mail\"]"},
      {Json::object(), "{}"},
      {Json{{"a/b", "pin"}}, "{ \"a/b\" = \"pin\" }"},
      {Json{{"k", nullptr}}, "{ }"},
  };
  for (const auto& c : cases) EXPECT_EQ(toml_inline(c.value), c.toml) << c.value.dump();
}

TEST_F(AnswersFileTest, CommentBlocksWrapAt77Bytes) {
  std::string out;
  append_comment_block(out, "v0.16: ", "");
  EXPECT_EQ(out, "# v0.16:\n");

  out.clear();
  const std::string long_word(69, 'w');
  append_comment_block(out, "v0.16: ", long_word + " tail");
  EXPECT_EQ(out, "# v0.16:\n#   " + long_word + "\n#   tail\n");

  out.clear();
  const std::string word(10, 'x');  // six words make a line of 71 bytes; a seventh would pass 77
  append_comment_block(out, "v1: ", word + " " + word + "\t" + word + "\n" + word + "  " + word + " " + word + " " + word);
  EXPECT_EQ(out, "# v1: " + word + " " + word + " " + word + " " + word + " " + word + " " + word + "\n#   " + word + "\n");
}

TEST_F(AnswersFileTest, FileIsPrivateAndReplacedThroughTemporaryFile) {
  const auto path = dir_ / "answers.toml";
  std::ofstream(dir_ / "answers.toml.tmp") << "leftover";
  const mode_t old_mask = ::umask(0277);
  const auto written = write_answers(Answers{}, path, catalogue_, {});
  ::umask(old_mask);
  ASSERT_TRUE(written.has_value()) << written.error().to_string();
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_FALSE(fs::exists(dir_ / "answers.toml.tmp"));
  EXPECT_EQ(read_text(path), kHeader);

  // A temporary file that cannot be created leaves the file as it was.
  fs::create_directories(dir_ / "answers.toml.tmp" / "blocker");
  Answers answers;
  answers.global[PromptId::blob_store] = {{"mode", Json("copy")}};
  auto failed = write_answers(answers, path, catalogue_, {});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), Error::Kind::Io);
  EXPECT_NE(failed.error().to_string().find("answers.toml.tmp"), std::string::npos) << failed.error().to_string();
  EXPECT_EQ(read_text(path), kHeader);
}

}  // namespace
}  // namespace mapping
