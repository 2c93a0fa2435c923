// The AI classifier configuration: definition errors, tag collisions,
// tiers and their models, escalation categories and the condition.
#include "v1/common/config/ai/classifier_config.h"

#include <gtest/gtest.h>

#include "v1/store/ephemeral_store.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config::ai {
namespace {

namespace schema = v1::registry::schema;

v1::store::registry::Bootstrap classifier_context() {
  return v1::store::registry::Bootstrap{
      v1::store::Registry(v1::store::Store(v1::store::EphemeralStore::create()), {})};
}

std::vector<std::shared_ptr<const AiModel>> one_model(Provider provider = Provider::OpenAi) {
  return {std::make_shared<const AiModel>(AiModel{7, provider, OpenAiProfile::OpenAi, "m", true})};
}

schema::SpamAiProperties with_tier(schema::SpamAiProperties s, std::uint64_t model = 7) {
  s.tiers.push_back({.number = 0, .value = {.modelId = model}});
  return s;
}

void set_names(schema::SpamAiProperties& s, std::vector<std::string> categories, std::vector<std::string> signals) {
  s.categories.clear();
  s.signals.clear();
  std::uint32_t n = 0;
  for (auto& c : categories) s.categories.push_back({.number = n++, .value = {.name = c, .description = "d"}});
  n = 0;
  for (auto& sig : signals) s.signals.push_back({.number = n++, .value = {.name = sig, .question = "q"}});
}

std::vector<std::string> many(const char* prefix, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

struct DefinitionCase {
  std::vector<std::string> categories, signals;
  std::string problem;  // empty: builds
};

TEST(AiClassifierConfig, DefinitionsAndTags) {
  const DefinitionCase cases[] = {
      {{"a", "b"}, {}, ""},
      {{"a"}, {}, "Invalid AI classifier definition: TooFewCategories"},
      {many("c", 256), {}, "Invalid AI classifier definition: TooManyCategories"},
      {{"a", "b"}, many("s", 255), ""},
      {{"a", "b"}, many("s", 256), "Invalid AI classifier definition: TooManySignals"},
      {{"a", "  "}, {}, "Invalid AI classifier definition: EmptyName"},
      {{"Spam", "ham"}, {"spam"}, "Invalid AI classifier definition: DuplicateName(\"Spam\")"},
      {{"a-b", "a_b"}, {}, "AI classifier names produce the tag AI_A_B_HIGH more than once"},
      {{"uncertain", "b"}, {}, ""},
      {{"a", "b"}, {"uncertain"}, "AI classifier names produce the tag AI_UNCERTAIN more than once"},
      {{"x", "b"}, {"x_high"}, "AI classifier names produce the tag AI_X_HIGH more than once"},
  };
  for (const auto& c : cases) {
    auto context = classifier_context();
    schema::SpamAiProperties s;
    set_names(s, c.categories, c.signals);
    auto config = AiClassifierConfig::parse(context, one_model(), with_tier(s));
    if (c.problem.empty()) {
      EXPECT_TRUE(config) << c.categories[0];
      EXPECT_TRUE(context.issues().empty()) << c.categories[0];
    } else {
      EXPECT_FALSE(config) << c.problem;
      ASSERT_EQ(context.issues().size(), 1u) << c.problem;
      EXPECT_EQ(std::get<v1::store::registry::MessageIssue>(context.issues()[0]).message, c.problem);
    }
  }
}

TEST(AiClassifierConfig, DefaultsBuild) {
  auto context = classifier_context();
  auto config = AiClassifierConfig::parse(context, one_model(), with_tier(schema::SpamAiProperties{}));
  ASSERT_TRUE(config);
  EXPECT_TRUE(context.issues().empty());
  EXPECT_EQ(config->category_tags[0][0], "AI_LEGITIMATE_HIGH");
  EXPECT_EQ(config->category_tags[3][2], "AI_UNSOLICITED_SALES_LOW");
  EXPECT_EQ(config->signal_tags[1], "AI_CREDENTIAL_REQUEST");
  ASSERT_EQ(config->tiers.size(), 1u);
  EXPECT_EQ(config->tiers[0].kind, AiClassifierTier::Kind::GenerativeWithLimit);
  EXPECT_EQ(config->tiers[0].max_output_tokens, 120u);
  EXPECT_EQ(config->tiers[0].request_text.front(), '"');
  EXPECT_FALSE(config->condition.default_expression.items.empty());
  EXPECT_EQ(config->breaker_threshold, 5u);
}

TEST(AiClassifierConfig, TiersModelsAndEscalation) {
  {
    auto context = classifier_context();
    schema::SpamAiProperties s = with_tier(with_tier(schema::SpamAiProperties{}), 8);
    EXPECT_FALSE(AiClassifierConfig::parse(context, one_model(), s));
    ASSERT_EQ(context.issues().size(), 1u);
    EXPECT_EQ(std::get<v1::store::registry::MessageIssue>(context.issues()[0]).message, "AI model 8 not found");
  }
  {
    auto context = classifier_context();
    EXPECT_FALSE(AiClassifierConfig::parse(context, one_model(), schema::SpamAiProperties{}));
    EXPECT_EQ(std::get<v1::store::registry::MessageIssue>(context.issues().at(0)).message,
              "The AI classifier requires at least one model tier");
  }
  {
    auto context = classifier_context();
    schema::SpamAiProperties s = with_tier(schema::SpamAiProperties{});
    s.tiers[0].value.escalateOn = {" Phishing ", "nothing"};
    s.breakerThreshold = 5000000000ULL;
    s.condition = schema::Expression{};
    auto config = AiClassifierConfig::parse(context, one_model(Provider::TypeSafe), s);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->tiers[0].escalate_on, (std::vector<std::uint8_t>{5}));
    EXPECT_EQ(config->tiers[0].kind, AiClassifierTier::Kind::Question);
    EXPECT_EQ(config->tiers[0].question_keys, (std::vector<std::string>{"s0", "s1", "s2"}));
    EXPECT_EQ(config->breaker_threshold, 4294967295u);
    EXPECT_TRUE(config->condition.conditions.empty());
    EXPECT_TRUE(config->condition.default_expression.items.empty());
    ASSERT_EQ(context.warnings().size(), 1u);
    EXPECT_EQ(context.warnings()[0].message, "Unknown escalation category nothing ignored");
  }
  {
    auto context = classifier_context();
    schema::SpamAiProperties s = with_tier(schema::SpamAiProperties{});
    s.condition = schema::Expression{.else_ = "subject == 'x'"};
    auto config = AiClassifierConfig::parse(context, one_model(), s);
    ASSERT_TRUE(config);
    EXPECT_EQ(context.issues().size(), 0u) << "subject is an allowed variable";
    s.condition = schema::Expression{.else_ = "sender == 'x'"};
    config = AiClassifierConfig::parse(context, one_model(), s);
    ASSERT_TRUE(config);
    ASSERT_EQ(context.issues().size(), 1u);
    EXPECT_FALSE(config->condition.default_expression.items.empty());  // the built-in default
  }
}

TEST(AiClassifierConfig, TagNames) {
  EXPECT_EQ(ai_tag_name("bulk spam-2", "_LOW"), "AI_BULK_SPAM_2_LOW");
  EXPECT_EQ(ai_tag_name("b\xC3\xBC" "cher", ""), "AI_B_CHER");
}

}  // namespace
}  // namespace v1::common::config::ai
