#include "mapping/records.h"

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"

namespace mapping {
namespace {

using platform::json::Json;

const ObjectRef kDomainRef{ObjectId::numeric(1), "x:Domain"};

TEST(Records, AskPromptLaysAnswersOverDefaults) {
  Answers answers;
  answers.global[PromptId::http_forwarded] = {{"mode", Json("proxy")}};
  answers.instance[{PromptId::dns_sig0, "x:Domain", ObjectId::numeric(1)}] = {{"action", Json("drop")}};
  const FieldAnswers defaults = {{"mode", Json("direct")}, {"hops", Json(1)}};
  std::vector<PromptRequest> requests;

  auto global = ask_prompt(answers, requests, PromptId::http_forwarded, std::nullopt, defaults);
  EXPECT_EQ(global, (FieldAnswers{{"mode", Json("proxy")}, {"hops", Json(1)}}));
  auto instance = ask_prompt(answers, requests, PromptId::dns_sig0, kDomainRef, defaults, {{"name", "d"}});
  EXPECT_EQ(instance, (FieldAnswers{{"mode", Json("direct")}, {"hops", Json(1)}, {"action", Json("drop")}}));
  // Another object of the same kind has no answer.
  const ObjectRef other{ObjectId::numeric(2), "x:Domain"};
  EXPECT_EQ(ask_prompt(answers, requests, PromptId::dns_sig0, other, defaults), defaults);

  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].answered);
  EXPECT_FALSE(requests[0].object);
  EXPECT_EQ(requests[0].defaults, defaults);
  EXPECT_TRUE(requests[1].answered);
  EXPECT_EQ(requests[1].context, (PromptContext{{"name", "d"}}));
  EXPECT_FALSE(requests[2].answered);
  EXPECT_EQ(requests[2].fields, defaults);

  // A second request for the same question and object leaves the first as it was.
  answers.global.clear();
  ask_prompt(answers, requests, PromptId::http_forwarded, std::nullopt, defaults);
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].answered);
  // The same identifier under another kind is another request.
  PromptRequest other_kind;
  other_kind.prompt = PromptId::dns_sig0;
  other_kind.object = ObjectRef{ObjectId::numeric(1), "x:Other"};
  push_prompt_request(requests, other_kind);
  EXPECT_EQ(requests.size(), 4u);
}

TEST(Records, ReportDropPathsAndMasking) {
  std::vector<Issue> issues;
  ConversionState state;
  state.issues = &issues;
  state.object = kDomainRef;
  report_drop(state, "password", {DropReason::Kind::invalid_value}, Json("pw"), nullptr);
  report_drop(state, std::nullopt, {DropReason::Kind::no_equivalent}, Json(nullptr), nullptr);
  state.path.push("aliases");
  state.path.push("0");
  report_drop(state, "name", {DropReason::Kind::invalid_value}, Json(""), nullptr);
  report_drop(state, std::nullopt, {DropReason::Kind::invalid_value}, std::nullopt, nullptr);
  state.path.pop();
  state.path.pop();
  state.path.pop();  // without a push: nothing
  EXPECT_EQ(state.path.text(), "");

  std::vector<std::string> texts;
  for (const auto& issue : issues) texts.push_back(issue_text(issue));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "warning: x:Domain/b password: dropped (invalid value), was \"****\"",
                       // A null old value is shown as null, not hidden.
                       "warning: x:Domain/b: dropped (no equivalent in the target version), was null",
                       "warning: x:Domain/b aliases/0/name: dropped (invalid value), was \"\"",
                       "warning: x:Domain/b aliases/0: dropped (invalid value)",
                   }));
}

TEST(Records, TargetEdition) {
  auto engine = testing::fixture_engine();
  ASSERT_TRUE(engine);
  const auto with_edition = [](const char* text) {
    Answers answers;
    answers.global[PromptId::edition] = {{"edition", Json(text)}};
    return answers;
  };
  const Answers none;
  const Answers oss = with_edition("oss");
  const Answers upper = with_edition("OSS");
  const Answers enterprise = with_edition("enterprise");

  auto context = target_edition(*engine, false, oss, {});
  EXPECT_EQ(context.edition, Edition::oss);
  EXPECT_EQ(context.target_schema, &engine->target_schema_oss());
  EXPECT_EQ(context.reference_schema, &engine->target_schema());
  EXPECT_EQ(context.source_schema, &engine->source_schema());
  EXPECT_EQ(context.rules, &engine->forward_rules());

  EXPECT_EQ(target_edition(*engine, false, upper, {}).edition, Edition::enterprise);
  ConvertOptions options{Edition::oss, true, false, true, false};
  context = target_edition(*engine, false, none, options);
  EXPECT_EQ(context.edition, Edition::oss);
  EXPECT_TRUE(context.options.external_blob_store && context.options.skip_normalisation);
  EXPECT_EQ(target_edition(*engine, false, enterprise, options).target_schema, &engine->target_schema());

  // Reverse: no answer is read.
  context = target_edition(*engine, true, oss, {});
  EXPECT_TRUE(context.reverse);
  EXPECT_EQ(context.edition, Edition::enterprise);
  EXPECT_EQ(context.rules, &engine->reverse_rules());
  EXPECT_EQ(context.source_schema, &engine->target_schema());
  EXPECT_EQ(context.target_schema, &engine->source_schema());
  EXPECT_EQ(context.reference_schema, &engine->source_schema());
  EXPECT_TRUE(context.owner_accounts.empty());
}

}  // namespace
}  // namespace mapping

namespace mapping {
namespace {

TEST(Records, MatchDeferredUpdates) {
  const auto object = [](uint64_t id, Json value) {
    return ConvertedObject{ObjectId::numeric(id), "x:Role", ObjectId::numeric(id), "x:Role", std::move(value)};
  };
  const auto update = [](uint64_t id, Json fields) {
    return DeferredUpdate{ObjectId::numeric(id), "x:Role", ObjectId::numeric(id), "x:Role", std::move(fields)};
  };
  const std::vector<ConvertedObject> objects = {
      object(1, Json{{"roles", Json::object()}, {"name", "a"}}),
      object(2, Json("not an object")),
      object(1, Json{{"other", 1}}),  // the first object of the same target wins
  };
  const std::vector<DeferredUpdate> updates = {
      update(1, Json{{"roles", Json{{"c", true}}}, {"gone", 5}}),
      update(2, Json{{"roles", 1}}),
      update(3, Json{{"roles", 1}}),  // dropped after conversion
  };
  const auto matched = match_deferred_updates(updates, objects);
  ASSERT_EQ(matched.size(), 2u);
  // The deferred value, not the placeholder of the first write.
  EXPECT_EQ(matched[0], update(1, Json{{"roles", Json{{"c", true}}}}));
  EXPECT_EQ(matched[1], update(2, Json::object()));
  // A different kind with the same identifier does not match.
  auto other_kind = update(1, Json{{"roles", 1}});
  other_kind.target_kind = "x:Other";
  EXPECT_TRUE(match_deferred_updates({other_kind}, objects).empty());
}

}  // namespace
}  // namespace mapping
