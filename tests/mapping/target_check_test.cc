#include "mapping/target_check.h"

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"

namespace mapping {
namespace {

using platform::json::Json;

// A target schema and the full schema it is a part of: the open source
// edition lacks the "Sharded" blob store, the enum value "zstd" and the
// property "x:Settings.extra".
constexpr std::string_view kTarget = R"({
  "objects": {"x:Settings": {"type": "singleton"}, "x:BlobStore": {"type": "singleton"}},
  "schemas": {
    "x:Settings": {"type": "single", "schemaName": "x:Settings"},
    "x:BlobStore": {"type": "multiple", "variants": [{"name": "Default"}, {"name": "S3", "schemaName": "x:S3"}]},
    "x:Item": {"type": "single", "schemaName": "x:Item"},
    "x:SecretKey": {"type": "multiple", "variants": [{"name": "Value", "schemaName": "x:SecretValue"}]}
  },
  "fields": {
    "x:Settings": {"properties": {
      "count": {"type": {"type": "number", "format": "unsignedInteger"}},
      "offset": {"type": {"type": "number", "format": "integer"}},
      "ratio": {"type": {"type": "number", "format": "float", "max": 1.5}},
      "hops": {"type": {"type": "number", "format": "integer", "min": 1, "max": 16}},
      "codec": {"type": {"type": "enum", "enumName": "Codec"}},
      "codecs": {"type": {"type": "set", "class": {"type": "enum", "enumName": "Codec"}}},
      "limits": {"type": {"type": "map", "keyClass": {"type": "enum", "enumName": "Codec"},
                          "valueClass": {"type": "number", "format": "size", "max": 10}}},
      "items": {"type": {"type": "objectList", "objectName": "x:Item"}},
      "store": {"type": {"type": "object", "objectName": "x:BlobStore"}},
      "key": {"type": {"type": "object", "objectName": "x:SecretKey"}},
      "optional": {"type": {"type": "string", "nullable": true}},
      "required": {"type": {"type": "string"}}}},
    "x:Item": {"properties": {"name": {"type": {"type": "string"}}, "codec": {"type": {"type": "enum", "enumName": "Codec"}}}},
    "x:S3": {"properties": {"bucket": {"type": {"type": "string"}}}},
    "x:SecretValue": {"properties": {"secret": {"type": {"type": "string", "format": "secret"}}}}
  },
  "enums": {"Codec": [{"name": "lz4"}, {"name": "none"}]}
})";

Json reference_json() {
  Json full = *platform::json::parse(kTarget);
  full["schemas"]["x:BlobStore"]["variants"].push_back({{"name", "Sharded"}, {"schemaName", "x:S3"}});
  full["fields"]["x:Settings"]["properties"]["extra"] = {{"type", {{"type", "string"}}}};
  full["fields"]["x:Settings"]["properties"]["password"] = {{"type", {{"type", "string"}, {"format", "secret"}}}};
  full["enums"]["Codec"].push_back({{"name", "zstd"}});
  return full;
}

CompiledSchema compile(std::string_view text) {
  auto parsed = parse_compiled_schema("test.json", testing::gzipped(text));
  EXPECT_TRUE(parsed) << parsed.error().to_string();
  return parsed ? *parsed : CompiledSchema{};
}

struct Case {
  std::string name;
  std::string kind;
  std::string value;
  std::string after;  // the value left, empty when it is removed
  std::vector<std::string> issues;
  bool enterprise_only = false;
  bool stop = false;
};

TEST(TargetCheck, Cases) {
  const CompiledSchema target = compile(kTarget);
  const CompiledSchema reference = compile(reference_json().dump());
  const Case cases[] = {
      {"numbers clamped to their format's bounds", "x:Settings",
       R"({"count": -5, "offset": -5, "ratio": 2, "hops": 0})", R"({"count":0,"hops":1,"offset":-5,"ratio":1.5})",
       {"warning: x:Settings count: clamped -5 to 0", "warning: x:Settings hops: clamped 0 to 1",
        "warning: x:Settings ratio: clamped 2 to 1.5"}},
      {"a value on a bound is unchanged", "x:Settings", R"({"ratio": 1.5, "hops": 16})", R"({"hops":16,"ratio":1.5})", {}},
      {"enterprise enum values, set members and map keys", "x:Settings",
       R"({"codec": "zstd", "codecs": {"lz4": true, "zstd": true, "gzip": true}, "limits": {"zstd": 1, "lz4": 20}})",
       R"({"codecs":{"lz4":true},"limits":{"lz4":10}})",
       {"warning: x:Settings codec: dropped (enterprise only, target is open source), was \"zstd\"",
        "warning: x:Settings codecs/gzip: dropped (not part of the target schema)",
        "warning: x:Settings codecs/zstd: dropped (enterprise only, target is open source)",
        "warning: x:Settings limits/zstd: dropped (enterprise only, target is open source)",
        "warning: x:Settings limits/lz4: clamped 20 to 10"},
       true},
      {"list entries that fail are removed and the rest renumbered", "x:Settings",
       R"({"items": {"0": {"name": "a"}, "1": "b", "2": {"name": "c", "codec": "zstd"}}})",
       R"({"items":{"0":{"name":"a"},"1":{"name":"c"}}})",
       {"warning: x:Settings items/1: dropped (invalid value), was \"b\"",
        "warning: x:Settings items/2/codec: dropped (enterprise only, target is open source), was \"zstd\""},
       true},
      {"a list where nothing fails keeps its keys", "x:Settings", R"({"items": {"0": {"name": "a"}, "5": {"name": "b"}}})",
       R"({"items":{"0":{"name":"a"},"5":{"name":"b"}}})", {}},
      {"null: kept when nullable, removed when required", "x:Settings", R"({"optional": null, "required": null})",
       R"({"optional":null})", {"warning: x:Settings required: dropped (invalid value)"}},
      {"enterprise and unknown properties, secrets masked by name", "x:Settings",
       R"({"extra": "e", "password": "pw", "unknown": [1], "nothing": null})", "{}",
       {"warning: x:Settings extra: dropped (enterprise only, target is open source), was \"e\"",
        "warning: x:Settings nothing: dropped (not part of the target schema)",
        "warning: x:Settings password: dropped (enterprise only, target is open source), was \"****\"",
        "warning: x:Settings unknown: dropped (not part of the target schema), was [1]"},
       true},
      {"a store variant without payload keeps only its type", "x:BlobStore",
       R"({"@type": "Default", "bucket": "b", "password": "pw", "gone": null})", R"({"@type":"Default"})",
       {"warning: x:BlobStore bucket: dropped (not part of the target schema), was \"b\"",
        "warning: x:BlobStore gone: dropped (not part of the target schema)",
        "warning: x:BlobStore password: dropped (not part of the target schema), was \"****\""}},
      {"a top-level enterprise store stops the run", "x:BlobStore", R"({"@type": "Sharded"})", "",
       {"warning: x:BlobStore @type: dropped (enterprise only, target is open source), was \"Sharded\""}, true, true},
      {"a nested enterprise store does not", "x:Settings", R"({"store": {"@type": "Sharded"}})", "{}",
       {"warning: x:Settings store/@type: dropped (enterprise only, target is open source), was \"Sharded\""}, true},
      {"a union without a type", "x:BlobStore", R"({"bucket": "b"})", "",
       {"warning: x:BlobStore @type: dropped (invalid value)"}},
      {"a string where a secret object belongs is hidden", "x:Settings", R"({"key": "plain"})", "{}",
       {"warning: x:Settings key: dropped (invalid value), was \"****\""}},
      {"inside a secret every old value is hidden", "x:Settings", R"({"key": {"@type": "Value", "secret": 5, "x": {"a": 1}}})",
       R"({"key":{"@type":"Value","secret":5}})",
       {"warning: x:Settings key/x: dropped (not part of the target schema), was {\"a\":\"****\"}"}},
      {"a definition the target lacks is left alone", "x:Nope", R"({"a": 1})", R"({"a":1})", {}},
      {"a value that is not an object", "x:Settings", "[1]", "", {"warning: x:Settings: dropped (invalid value), was [1]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertContext context;
    context.target_schema = &target;
    context.reference_schema = &reference;
    context.source_schema = &reference;
    std::vector<Issue> issues;
    CheckState state;
    state.context = &context;
    state.issues = &issues;
    state.object = schema_name(c.kind, ObjectId::singleton());
    Json value = *platform::json::parse(c.value);
    const bool removed = check_target_object(state, c.kind, value);
    EXPECT_EQ(removed, c.after.empty());
    if (!c.after.empty()) {
      EXPECT_EQ(compact_json(value), c.after);
    }
    std::vector<std::string> texts;
    for (const auto& i : issues) texts.push_back(issue_text(i));
    EXPECT_EQ(texts, c.issues);
    EXPECT_EQ(state.enterprise_only, c.enterprise_only);
    EXPECT_EQ(state.stop, c.stop);
    EXPECT_TRUE(state.path.text().empty());
  }
}

TEST(TargetCheck, ReverseNeverBlamesTheEdition) {
  const CompiledSchema target = compile(kTarget);
  const CompiledSchema reference = compile(reference_json().dump());
  ConvertContext context;
  context.target_schema = &target;
  context.reference_schema = &reference;
  context.source_schema = &reference;
  context.reverse = true;
  std::vector<Issue> issues;
  CheckState state{{}, &context, &issues, schema_name("x:Settings", ObjectId::singleton())};
  Json value = {{"codec", "zstd"}, {"password", "pw"}};
  EXPECT_FALSE(check_target_object(state, "x:Settings", value));
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issue_text(issues[0]), "warning: x:Settings codec: dropped (not part of the target schema), was \"zstd\"");
  // The definition of the source side still hides the secret.
  EXPECT_EQ(issue_text(issues[1]), "warning: x:Settings password: dropped (not part of the target schema), was \"****\"");
  EXPECT_FALSE(state.enterprise_only);
}

TEST(TargetCheck, RenumberObjectList) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"0": "a", "2": "c", "10": "d"})", R"({"0":"a","1":"c","2":"d"})"},
      // Equal numbers keep their key order; other keys stay as they are.
      {R"({"+1": "x", "1": "y", "x": "z", "-1": "w", "4294967296": "v"})",
       R"({"-1":"w","0":"x","1":"y","4294967296":"v","x":"z"})"},
  };
  for (const auto& [in, out] : cases) {
    Json value = *platform::json::parse(in);
    renumber_object_list(value);
    EXPECT_EQ(compact_json(value), out) << in;
  }
}

TEST(TargetCheck, ValidateObjectJson) {
  const auto engine = testing::fixture_engine("convert");
  ASSERT_TRUE(engine);
  EXPECT_EQ(validate_object_json(*engine, "x:Http", Json{{"clientIpSource", "peer"}, {"forwardedHops", 2}}), std::nullopt);
  EXPECT_EQ(validate_object_json(*engine, "x:Http", Json{{"forwardedHops", 40}, {"nope", 1}}),
            "warning: x:Http forwardedHops: clamped 40 to 16");
  EXPECT_EQ(validate_object_json(*engine, "x:AiModel", Json{{"@type", "Nope"}}),
            "warning: x:AiModel @type: dropped (not part of the target schema), was \"Nope\"");
  EXPECT_EQ(validate_object_json(*engine, "x:Http", Json::array()), "warning: x:Http: dropped (invalid value), was []");
}

}  // namespace
}  // namespace mapping
