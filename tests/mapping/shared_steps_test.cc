#include "mapping/shared_steps.h"

#include <gtest/gtest.h>

namespace mapping {
namespace {

using platform::json::Json;

TEST(SharedSteps, PresentPropertiesInListOrder) {
  const Json object = {{"categories", Json::array({"spam"})}, {"modelId", "m"}, {"other", 1}};
  EXPECT_EQ(present_properties(kSpamAiContext, object),
            (PromptContext{{"modelId", "\"m\""}, {"categories", "[\"spam\"]"}}));
  EXPECT_TRUE(present_properties(kDnsSig0Context, object).empty());
  EXPECT_TRUE(present_properties(kSpamAiContext, Json("x")).empty());
}

TEST(SharedSteps, AzureApiKeyHeader) {
  std::vector<Issue> issues;
  ConversionState state;
  state.issues = &issues;
  state.object = ObjectRef{ObjectId::numeric(1), "x:AiModel"};
  Json model = {{"httpHeaders", Json{{"API-Key", "old"}, {"api-key", "older"}, {"x-api-key", "k"}, {"api_key", "u"}}}};
  set_azure_api_key_header(state, model, "s3cret");
  EXPECT_EQ(model, (Json{{"httpHeaders", Json{{"api-key", "s3cret"}, {"x-api-key", "k"}, {"api_key", "u"}}}}));
  std::vector<std::string> texts;
  for (const auto& issue : issues) texts.push_back(issue_text(issue));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "warning: x:AiModel/b httpHeaders/API-Key: dropped (no equivalent in the target version)",
                       "warning: x:AiModel/b httpHeaders/api-key: dropped (no equivalent in the target version)",
                       "info: x:AiModel/b apiKey: ai_model_union: Azure API key moved to a plain api-key HTTP header "
                       "(v0.16 has no Azure profile)",
                   }));

  issues.clear();
  Json bare = Json::object();
  set_azure_api_key_header(state, bare, "k");
  EXPECT_EQ(bare, (Json{{"httpHeaders", Json{{"api-key", "k"}}}}));
  EXPECT_EQ(issues.size(), 1u);
}

}  // namespace
}  // namespace mapping
