// The value walk, the per-property steps and the normalisation of older
// 0.16 values, over rules built in place.
#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"
#include "mapping/normalise.h"
#include "mapping/property_steps.h"
#include "mapping/value_walk.h"

namespace mapping {
namespace {

using platform::json::Json;

ValueType enum_type(std::string name) {
  ValueType t;
  t.kind = ValueType::Kind::enumeration;
  t.name = std::move(name);
  return t;
}
ValueType set_of(ValueType inner) {
  ValueType t;
  t.kind = ValueType::Kind::set;
  t.inner.push_back(std::move(inner));
  return t;
}
ValueType map_of(ValueType key, ValueType value) {
  ValueType t;
  t.kind = ValueType::Kind::map;
  t.inner = {std::move(key), std::move(value)};
  return t;
}

struct Harness {
  RuleSet rules;
  CompiledSchema schema;
  Answers answers;
  ConvertContext context;
  std::vector<Issue> issues;
  ConversionState state;

  explicit Harness(bool reverse = false) {
    rules.enums["Event"] = {
        {"a", EnumValueRule{std::vector<std::string>{"b"}}},
        {"dkim.signature-expired",
         EnumValueRule{std::vector<std::string>{"dkim.signature-invalid", "arc.signature-invalid", "dkim2.timestamp-invalid"}}},
        {"gone", EnumValueRule{std::nullopt}},
        {"quiet", EnumValueRule{std::vector<std::string>{}}},
    };
    rules.enums["SearchEmailField"] = {{"receivedAt", EnumValueRule{std::nullopt}},
                                       {"size", EnumValueRule{std::nullopt}}};
    context.rules = &rules;
    context.source_schema = &schema;
    context.target_schema = &schema;
    context.answers = &answers;
    context.reverse = reverse;
    state.context = &context;
    state.issues = &issues;
    state.object = ObjectRef{ObjectId::singleton(), "x:Search"};
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& i : issues) out.push_back(issue_text(i));
    return out;
  }
};

TEST(ValueWalk, EnumerationValuesSetsAndMaps) {
  struct Case {
    ValueType type;
    std::string in;
    std::string out;
    Verdict verdict;
    std::vector<std::string> issues;
  };
  const Case cases[] = {
      {enum_type("Event"), R"("a")", R"("b")", Verdict::keep, {}},
      {enum_type("Event"), R"("quiet")", R"("quiet")", Verdict::keep, {}},
      {enum_type("Event"), R"("gone")", R"("gone")", Verdict::drop,
       {"warning: x:Search p: dropped (no equivalent in the target version), was \"gone\""}},
      // A key of the set keeps its own value whichever order the rules meet it.
      {set_of(enum_type("Event")), R"({"a": true, "b": true})", R"({"b":true})", Verdict::keep, {}},
      {set_of(enum_type("Event")), R"({"gone": true})", "{}", Verdict::keep,
       {"warning: x:Search p/gone: dropped (no equivalent in the target version)"}},
      {set_of(enum_type("Event")), R"({"dkim.signature-expired": true})",
       R"({"arc.signature-invalid":true,"dkim.signature-invalid":true,"dkim2.timestamp-invalid":true})", Verdict::keep, {}},
      {map_of(enum_type("Event"), enum_type("Event")), R"({"a": "gone", "c": "a"})", R"({"c":"b"})", Verdict::keep,
       {"warning: x:Search p/b: dropped (no equivalent in the target version), was \"gone\""}},
  };
  for (const auto& c : cases) {
    Harness h;
    h.state.path.push("p");
    Json value = *platform::json::parse(c.in);
    EXPECT_EQ(walk_value(h.state, c.type, value), c.verdict) << c.in;
    EXPECT_EQ(compact_json(value), c.out) << c.in;
    EXPECT_EQ(h.texts(), c.issues) << c.in;
  }
}

TEST(PropertySteps, SearchFields) {
  const ValueType type = set_of(enum_type("SearchEmailField"));
  struct Case {
    bool reverse;
    std::string name;
    std::string in;
    std::string out;  // the output object
    std::vector<std::string> issues;
  };
  const Case cases[] = {
      {false, "indexEmailFields", R"({"receivedAt": true, "size": true})", "{}",
       {"warning: x:Search indexEmailFields/receivedAt: dropped (no equivalent in the target version)",
        "warning: x:Search indexEmailFields/size: dropped (no equivalent in the target version)",
        "info: x:Search indexEmailFields: search_fields_filter: every indexed field was removed in v1; the v1 default applies"}},
      {false, "indexEmailFields", R"({"receivedAt": true, "subject": true})", R"({"indexEmailFields":{"subject":true}})",
       {"warning: x:Search indexEmailFields/receivedAt: dropped (no equivalent in the target version)"}},
      {false, "indexEmailFields", "{}", R"({"indexEmailFields":{}})", {}},
      {true, "indexCalendarFields", R"({"title": true})", R"({"indexCalendarFields":{"start":true,"title":true,"uid":true}})",
       {"info: x:Search indexCalendarFields: search_fields_filter: v1 always indexes start, uid; v0.16 sorts and filters on "
        "them only when listed, so they were added"}},
      {true, "indexCalendarFields", R"({"title": true, "start": true, "uid": true})",
       R"({"indexCalendarFields":{"start":true,"title":true,"uid":true}})", {}},
  };
  for (const auto& c : cases) {
    Harness h(c.reverse);
    h.state.path.push(c.name);
    Json output = Json::object();
    EXPECT_EQ(run_property_step(Transform::search_fields_filter, h.state, c.name, type, *platform::json::parse(c.in), output),
              Verdict::keep);
    EXPECT_EQ(compact_json(output), c.out) << c.in;
    EXPECT_EQ(h.texts(), c.issues) << c.in;
  }
}

TEST(PropertySteps, ApplicationBundle) {
  const std::string prefix(kDezevReleasePrefix);
  const std::string custom =
      "warning: x:Search resourceUrl: dezev_custom_bundle: custom application bundle URL kept; if it is a DezEV build, "
      "v1 only loads DezEV major version 2 and does not serve an older one";
  const std::pair<Json, std::string> cases[] = {
      {prefix + "download/v1.0.11/dezev.zip", "replaced"},
      {prefix + "download/v2.1.0/dezev.zip", ""},
      {prefix + "latest/download/dezev.zip", ""},
      {prefix + "download/v10.0/dezev.zip", custom},
      {prefix + "download/latest/dezev.zip", custom},
      {prefix + "download/v1.0.11", custom},
      {"https://example.com/app.zip", custom},
      {nullptr, ""},
  };
  for (const auto& [value, expected] : cases) {
    Harness h;
    h.state.path.push("resourceUrl");
    Json output = Json::object();
    run_property_step(Transform::dezev_bundle, h.state, "resourceUrl", ValueType{}, value, output);
    if (expected == "replaced") {
      EXPECT_EQ(output["resourceUrl"], prefix + "download/v2/dezev.zip");
      EXPECT_EQ(h.texts(), (std::vector<std::string>{"info: x:Search resourceUrl: dezev_bundle: official DezEV v1 bundle "
                                                     "replaced by the v1 default DezEV v2 bundle"}));
      continue;
    }
    EXPECT_EQ(output["resourceUrl"], value);
    EXPECT_EQ(h.texts(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected}) << value;
  }
}

TEST(PropertySteps, EmailSwitchAndCompression) {
  for (const auto& [value, message] : {std::pair{Json(true), "applied to the encryptOnAppend setting of each account"},
                                       std::pair{Json(nullptr), "encryptOnAppend turned off for every account with "
                                                                "encryption at rest"}}) {
    Harness h;
    h.state.path.push("encryptOnAppend");
    Json output = Json::object();
    run_property_step(Transform::email_encrypt_on_append, h.state, "encryptOnAppend", ValueType{}, value, output);
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(h.texts(), (std::vector<std::string>{std::string("info: x:Search encryptOnAppend: email_encrypt_on_append: ") +
                                                   message}));
  }
  Harness h;
  Json output = Json::object();
  run_property_step(Transform::email_compression, h.state, "compressionAlgorithm", ValueType{}, Json("none"), output);
  EXPECT_EQ(output, (Json{{"compressionAlgorithm", "none"}}));
  ASSERT_EQ(h.state.moves.size(), 1u);
  EXPECT_EQ(h.state.moves[0].schema, "x:FileStorage");
  EXPECT_EQ(h.state.moves[0].value, Json("none"));
}

TEST(Normalisation, OlderValuesReachTheCurrentVocabulary) {
  testing::EngineTexts texts;
  texts.normalisation = R"(version = 1
[variants."x:Union"]
Old = "A"
Z = "Missing"
[properties."x:Cache"]
size = { convert = "string_to_public_optional" }
[enums.EventType]
x_y = "keep"
[enum_separators]
EventType = { from = "_", to = "" }
)";
  auto engine = texts.load();
  ASSERT_TRUE(engine) << engine.error().to_string();
  struct Case {
    std::string schema;
    std::string in;
    std::string out;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"x:Union", R"({"@type": "Old", "size": "5"})", R"({"@type":"A","size":{"@type":"Value","value":"5"}})",
       {"Old -> A", "size -> object form"}},
      {"x:Union", R"({"@type": "Z"})", R"({"@type":"Z"})", {}},
      {"x:Cache", R"({"size": null})", R"({"size":{"@type":"None"}})", {"size -> object form"}},
      {"x:Cache", R"({"size": {"@type": "None"}})", R"({"size":{"@type":"None"}})", {}},
  };
  for (const auto& c : cases) {
    std::vector<Issue> issues;
    NormaliseContext context{&(*engine)->normalize_rules(), &(*engine)->source_schema(), &issues,
                             ObjectRef{ObjectId::singleton(), c.schema}};
    Json value = *platform::json::parse(c.in);
    normalize_object(context, c.schema, value);
    EXPECT_EQ(compact_json(value), c.out) << c.in;
    std::vector<std::string> notes;
    for (const auto& i : issues) notes.push_back(std::get<issue::Note>(i.kind).message);
    EXPECT_EQ(notes, c.notes) << c.in;
  }
  std::vector<Issue> issues;
  NormaliseContext context{&(*engine)->normalize_rules(), &(*engine)->source_schema(), &issues, {}};
  EXPECT_EQ(normalize_enum_value(context, "EventType", "a"), std::nullopt);      // valid: never rewritten
  EXPECT_EQ(normalize_enum_value(context, "EventType", "x_y"), "keep");          // value rule
  EXPECT_EQ(normalize_enum_value(context, "EventType", "ke_ep"), "keep");        // separator
  EXPECT_EQ(normalize_enum_value(context, "EventType", "no_such"), std::nullopt);  // still invalid
}

}  // namespace
}  // namespace mapping
