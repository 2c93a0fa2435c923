// The conversion case tables of tests/fixtures/mapping/convert/*.json, run
// against the fixture engine of that folder. Each file is a JSON array of
// cases; a case has a "name" and one of three forms:
//
//   object transform  "transform", "source" -> "output" (and what stays in
//                     "rest", when given)
//   value transform   "value_transform", "value" -> "result", or "dropped": true
//   conversion        "inputs": [{"kind", "id"?, "value"}] -> "objects":
//                     [{"kind", "id"?, "value"}], "dropped": [display], "deferred"
//
// and may give "reverse", "oss", "kind" and "id" (the object converted by a
// transform, a singleton without "id"), "answers" ({"global": {prompt:
// fields}, "instance": [{"prompt", "kind", "id", "fields"}]}), "facts", and
// the expected "issues" (their texts, in order), "prompts" ("name[ object][
// answered]", in order) and "abort". An identifier is written as in a
// reference ("b", "#name"). Expectations a case leaves out are not checked,
// except issues and prompts, which default to none.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "mapping/convert.h"
#include "mapping/engine_fixture.h"
#include "mapping/loaded_engine.h"
#include "mapping/object_transforms.h"
#include "mapping/transforms.h"
#include "support/paths.h"

namespace mapping {
namespace {

using platform::json::Json;

ObjectId id_of(const Json& c) {
  if (!c.contains("id")) return ObjectId::singleton();
  const auto id = parse_reference(c.at("id").get<std::string>());
  EXPECT_TRUE(id) << c.at("id");
  return id.value_or(ObjectId::singleton());
}

Answers answers_of(const Json& c) {
  Answers answers;
  if (!c.contains("answers")) return answers;
  const auto& a = c.at("answers");
  const auto fields = [](const Json& j) {
    FieldAnswers out;
    for (const auto& [k, v] : j.items()) out.emplace(k, v);
    return out;
  };
  if (a.contains("global")) {
    for (const auto& [name, f] : a.at("global").items()) answers.global[*prompt_id_from_name(name)] = fields(f);
  }
  if (a.contains("instance")) {
    for (const auto& entry : a.at("instance")) {
      answers.instance[{*prompt_id_from_name(entry.at("prompt").get<std::string>()), entry.at("kind").get<std::string>(),
                        id_of(entry)}] = fields(entry.at("fields"));
    }
  }
  return answers;
}

ConversionFacts facts_of(const Json& c) {
  ConversionFacts facts;
  if (!c.contains("facts")) return facts;
  const auto& f = c.at("facts");
  if (f.contains("email_encrypt_on_append")) facts.email_encrypt_on_append = f.at("email_encrypt_on_append").get<bool>();
  if (f.contains("certificate_keys")) {
    for (const auto& k : f.at("certificate_keys")) facts.certificate_keys_for_encryption.insert(*parse_reference(k.get<std::string>()));
  }
  if (f.contains("encryption_at_rest_count")) facts.encryption_at_rest_count = f.at("encryption_at_rest_count").get<uint64_t>();
  if (f.contains("default_roles")) {
    for (const auto& r : f.at("default_roles")) {
      facts.default_roles.emplace_back(*parse_reference(r.at(0).get<std::string>()), r.at(1).get<uint8_t>());
    }
  }
  if (f.contains("coordinator")) facts.coordinator_type = f.at("coordinator").get<std::string>();
  if (f.contains("first_encrypt_on_append")) {
    const auto& o = f.at("first_encrypt_on_append");
    facts.first_encrypt_on_append = ObjectRef{id_of(o), o.at("kind").get<std::string>()};
  }
  return facts;
}

std::vector<std::string> texts_of(const std::vector<Issue>& issues) {
  std::vector<std::string> out;
  for (const auto& i : issues) out.push_back(issue_text(i));
  return out;
}

std::vector<std::string> prompts_of(const std::vector<PromptRequest>& prompts) {
  std::vector<std::string> out;
  for (const auto& p : prompts) {
    std::string text(prompt_name(p.prompt));
    if (p.object) text += " " + display(*p.object);
    if (p.answered) text += " answered";
    out.push_back(std::move(text));
  }
  return out;
}

std::vector<std::string> expected_list(const Json& c, const char* key) {
  std::vector<std::string> out;
  if (c.contains(key)) {
    for (const auto& t : c.at(key)) out.push_back(t.get<std::string>());
  }
  return out;
}

Json objects_json(const std::vector<ConvertedObject>& objects) {
  Json out = Json::array();
  for (const auto& o : objects) {
    Json entry = {{"kind", o.target_kind}, {"value", o.value}};
    if (!o.target_id.is_singleton()) entry["id"] = display(ObjectRef{o.target_id, ""}).substr(1);
    out.push_back(std::move(entry));
  }
  return out;
}

Json expected_objects(const Json& list) {
  Json out = Json::array();
  for (const auto& o : list) {
    Json entry = {{"kind", o.at("kind")}, {"value", o.at("value")}};
    if (o.contains("id")) entry["id"] = display(ObjectRef{id_of(o), ""}).substr(1);
    out.push_back(std::move(entry));
  }
  return out;
}

void run_case(const LoadedEngine& engine, const Json& c) {
  SCOPED_TRACE(c.at("name").get<std::string>());
  const Answers answers = answers_of(c);
  ConvertOptions options;
  if (c.value("oss", false)) options.default_edition = Edition::oss;
  const bool reverse = c.value("reverse", false);
  const ConvertContext context = target_edition(engine, reverse, answers, options);
  std::vector<Issue> issues;
  std::vector<PromptRequest> prompts;
  bool abort = false;

  if (c.contains("inputs")) {
    std::vector<SourceObject> inputs;
    for (const auto& i : c.at("inputs")) inputs.push_back(SourceObject{id_of(i), i.at("kind").get<std::string>(), i.at("value")});
    Outcome outcome = convert_objects(context, std::move(inputs));
    if (c.contains("objects")) {
      EXPECT_EQ(objects_json(outcome.objects).dump(1), expected_objects(c.at("objects")).dump(1));
    }
    if (c.contains("dropped")) {
      std::vector<std::string> dropped;
      for (const auto& d : outcome.dropped) dropped.push_back(display(ObjectRef{d.id, d.kind}));
      EXPECT_EQ(dropped, expected_list(c, "dropped"));
    }
    if (c.contains("deferred")) {
      Json deferred = Json::array();
      for (const auto& d : outcome.deferred) {
        deferred.push_back({{"object", display(ObjectRef{d.target_id, d.target_kind})}, {"update", d.update}});
      }
      EXPECT_EQ(deferred.dump(1), c.at("deferred").dump(1));
    }
    issues = std::move(outcome.issues);
    prompts = std::move(outcome.prompts);
    abort = outcome.abort;
  } else {
    const ConversionFacts facts = facts_of(c);
    ConversionState state;
    state.context = &context;
    state.issues = &issues;
    state.prompts = &prompts;
    state.object = ObjectRef{id_of(c), c.at("kind").get<std::string>()};
    state.facts = &facts;
    if (c.contains("transform")) {
      Json source = c.at("source");
      Json output = Json::object();
      apply_named_transform(*transform_from_name(c.at("transform").get<std::string>()), state, source, output);
      EXPECT_EQ(output.dump(1), c.at("output").dump(1));
      if (c.contains("rest")) {
        EXPECT_EQ(source.dump(1), c.at("rest").dump(1));
      }
    } else {
      auto result = transform_object(*transform_from_name(c.at("value_transform").get<std::string>()), state, c.at("value"));
      if (c.value("dropped", false)) {
        EXPECT_FALSE(result) << result->dump();
      } else if (result) {
        EXPECT_EQ(result->dump(1), c.at("result").dump(1));
      } else {
        ADD_FAILURE() << "dropped";
      }
    }
    if (c.contains("moves")) {
      Json moves = Json::array();
      for (const auto& m : state.moves) moves.push_back({m.schema + "." + m.property, m.value});
      EXPECT_EQ(moves, c.at("moves"));
    }
    abort = state.stop;
  }
  EXPECT_EQ(texts_of(issues), expected_list(c, "issues"));
  EXPECT_EQ(prompts_of(prompts), expected_list(c, "prompts"));
  EXPECT_EQ(abort, c.value("abort", false));
}

void run_file(std::string_view file) {
  const auto engine = testing::fixture_engine("convert");
  ASSERT_TRUE(engine);
  const auto parsed = platform::json::parse(testing::fixture_text(file, "convert"));
  ASSERT_TRUE(parsed) << file;
  ASSERT_TRUE(parsed->is_array());
  for (const auto& c : *parsed) run_case(*engine, c);
}

TEST(ConversionCases, ObjectTransforms) { run_file("object_transforms.json"); }
TEST(ConversionCases, ValueTransforms) { run_file("value_transforms.json"); }
TEST(ConversionCases, Conversions) { run_file("conversions.json"); }

}  // namespace
}  // namespace mapping
