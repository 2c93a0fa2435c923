#include "mapping/compiled_schema.h"

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"
#include "mapping/builtin.h"

namespace mapping {
namespace {

using testing::gzipped;

std::string display(std::string_view json) {
  auto schema = parse_compiled_schema("s.json.gz", gzipped(json));
  return schema ? "ok" : schema.error().to_string();
}

TEST(CompiledSchema, FixedGzipBytes) {
  // A gzip member written out by hand: header (no name, no time, OS 255), one
  // stored deflate block of 94 bytes, CRC-32 0x3920048c and the size.
  const std::string doc = R"({"objects":{"x:A":{"type":"singleton"}},"schemas":{},"fields":{},"enums":{"E":[{"name":"a"}]}})";
  std::vector<uint8_t> bytes = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x01, 0x5e, 0x00, 0xa1, 0xff};
  bytes.insert(bytes.end(), doc.begin(), doc.end());
  for (uint8_t b : {0x8c, 0x04, 0x20, 0x39, 0x5e, 0x00, 0x00, 0x00}) bytes.push_back(b);
  auto schema = parse_compiled_schema("s", bytes);
  ASSERT_TRUE(schema) << schema.error().to_string();
  EXPECT_EQ(schema->object("x:A")->kind, ObjectKind::singleton);
  EXPECT_TRUE(schema->enum_has_value("E", "a"));

  auto bad_crc = bytes;
  bad_crc[bad_crc.size() - 8] ^= 1;
  EXPECT_EQ(parse_compiled_schema("s", bad_crc).error().kind(), Error::Kind::Io);
  auto bad_header = bytes;
  bad_header[1] = 0x8c;
  EXPECT_EQ(parse_compiled_schema("s", bad_header).error().kind(), Error::Kind::Io);
  const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 40);
  EXPECT_EQ(parse_compiled_schema("s", truncated).error().to_string(), "s: unexpected end of file");
}

TEST(CompiledSchema, ReadsEveryPart) {
  const std::string doc = R"({
    "objects": {
      "x:Account": { "type": "object", "enterprise": "yes", "description": "d" },
      "x:Account/User": { "type": "view", "objectName": "x:Account", "enterprise": true },
      "x:Cache": { "type": "singleton", "objectName": 5 }
    },
    "schemas": {
      "x:Account": { "type": "single", "schemaName": "x:Account" },
      "x:Store": { "type": "multiple", "variants": [ { "name": "Default", "label": "l" },
                                                    { "name": "Sql", "schemaName": "x:SqlStore" } ] }
    },
    "fields": {
      "x:Account": {
        "properties": {
          "id": { "type": { "type": "objectId", "objectName": "x:Account", "nullable": true }, "update": "serverSet" },
          "name": { "type": { "type": "string", "format": "emailAddress", "maxLength": 5 }, "update": "immutable" },
          "secret": { "type": { "type": "string", "format": "secretText" }, "enterprise": true },
          "quota": { "type": { "type": "number", "format": "size", "min": 0, "max": 1e12 } },
          "tags": { "type": { "type": "set", "class": { "type": "map", "keyClass": { "type": "string" },
                                                          "valueClass": { "type": "number", "format": "float" } } } },
          "kind": { "type": { "type": "enum", "enumName": "AccountType" } }
        },
        "defaults": { "tags": [1, 2], "name": "n" }
      },
      "x:SqlStore": { "properties": 5, "defaults": [] }
    },
    "enums": { "AccountType": [ { "name": "user" }, "group", { "label": "x" }, { "name": "admin", "label": "A" } ] },
    "forms": 5, "layouts": [], "other": null
  })";
  auto schema = parse_compiled_schema("s", gzipped(doc));
  ASSERT_TRUE(schema) << schema.error().to_string();
  EXPECT_FALSE(schema->object("x:Account")->enterprise);
  EXPECT_EQ(schema->object("x:Account/User")->kind, ObjectKind::view);
  EXPECT_EQ(schema->object("x:Account/User")->object_name, "x:Account");
  EXPECT_EQ(schema->object("x:Cache")->object_name, std::nullopt);
  EXPECT_EQ(schema->object("Account"), nullptr);
  EXPECT_EQ(schema->schema("x:Account")->single, "x:Account");
  const auto& variants = schema->schema("x:Store")->variants;
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[0].schema_name, std::nullopt);
  EXPECT_EQ(variants[1].schema_name, "x:SqlStore");

  const PropertyDef* id = schema->property("x:Account", "id");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->type.kind, ValueType::Kind::object_id);
  EXPECT_TRUE(id->nullable);
  EXPECT_TRUE(id->server_set);
  EXPECT_FALSE(schema->property("x:Account", "name")->server_set);
  EXPECT_FALSE(schema->property("x:Account", "name")->nullable);
  EXPECT_FALSE(schema->property("x:Account", "name")->type.secret);
  EXPECT_TRUE(schema->property("x:Account", "secret")->type.secret);
  EXPECT_TRUE(schema->property("x:Account", "secret")->enterprise);
  const auto& quota = schema->property("x:Account", "quota")->type;
  EXPECT_EQ(quota.format, NumberFormat::size);
  EXPECT_EQ(quota.max, 1e12);
  const auto& tags = schema->property("x:Account", "tags")->type;
  ASSERT_EQ(tags.kind, ValueType::Kind::set);
  ASSERT_EQ(tags.inner[0].kind, ValueType::Kind::map);
  EXPECT_EQ(tags.inner[0].inner[0].kind, ValueType::Kind::string);
  EXPECT_EQ(tags.inner[0].inner[1].format, NumberFormat::floating);
  EXPECT_EQ(schema->property("x:Account", "kind")->type.name, "AccountType");
  EXPECT_EQ(schema->property("x:Account", "missing"), nullptr);
  EXPECT_EQ(schema->property("x:Missing", "id"), nullptr);
  EXPECT_EQ(schema->defaults("x:Account")->at("tags"), platform::json::Json::array({1, 2}));
  EXPECT_TRUE(schema->fields("x:SqlStore")->properties.empty());
  EXPECT_TRUE(schema->defaults("x:SqlStore")->empty());

  EXPECT_TRUE(schema->enum_has_value("AccountType", "admin"));
  EXPECT_FALSE(schema->enum_has_value("AccountType", "group"));
  EXPECT_FALSE(schema->enum_has_value("Missing", "user"));
  EXPECT_EQ(schema->enums().at("AccountType").size(), 2u);
}

TEST(CompiledSchema, Failures) {
  const std::string sections = R"("objects":{},"schemas":{},"fields":{},"enums":{})";
  const auto with = [&](std::string_view section, std::string_view body) {
    std::string doc = "{" + sections + "}";
    const std::string key = "\"" + std::string(section) + "\":{}";
    doc.replace(doc.find(key), key.size(), "\"" + std::string(section) + "\":" + std::string(body));
    return doc;
  };
  const std::pair<std::string, std::string> cases[] = {
      {R"({"objects":{},"schemas":{},"fields":{}})", "s.json.gz: invalid schema: missing section enums"},
      {with("fields", "[]"), "s.json.gz: invalid schema: missing section fields"},
      {"[]", "s.json.gz: invalid schema: missing section objects"},
      {with("objects", R"({"x:A":{"type":"objekt"}})"), R"(s.json.gz: invalid schema: object x:A: type Some("objekt"))"},
      {with("objects", R"({"x:A":{}})"), "s.json.gz: invalid schema: object x:A: type None"},
      {with("objects", R"({"x:A":{"type":"a\"b"}})"), R"(s.json.gz: invalid schema: object x:A: type Some("a\"b"))"},
      {with("objects", R"({"x:A":{"type":5}})"), "s.json.gz: invalid schema: object x:A: type None"},
      {with("schemas", R"({"x:A":{"type":"one"}})"), R"(s.json.gz: invalid schema: schema x:A: type Some("one"))"},
      {with("schemas", R"({"x:A":{"type":"single"}})"), "s.json.gz: invalid schema: schema x:A: schemaName"},
      {with("schemas", R"({"x:A":{"type":"multiple","variants":{}}})"), "s.json.gz: invalid schema: schema x:A: variants"},
      {with("schemas", R"({"x:A":{"type":"multiple","variants":[{"schemaName":"x:B"}]}})"),
       "s.json.gz: invalid schema: schema x:A: variant name"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":"string"}}}})"), "s.json.gz: invalid schema: x:A.p: type"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{}}}}})"), "s.json.gz: invalid schema: type without kind"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{"type":"text"}}}}})"), "s.json.gz: invalid schema: unknown type text"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{"type":"set"}}}}})"), "s.json.gz: invalid schema: set without class"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{"type":"map","valueClass":{"type":"boolean"}}}}}})"),
       "s.json.gz: invalid schema: map without keyClass"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{"type":"map","keyClass":{"type":"boolean"}}}}}})"),
       "s.json.gz: invalid schema: map without valueClass"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{"type":"objectList"}}}}})"),
       "s.json.gz: invalid schema: objectList without objectName"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{"type":"enum"}}}}})"), "s.json.gz: invalid schema: enum without enumName"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{"type":"number","format":"percent"}}}}})"),
       R"(s.json.gz: invalid schema: number format Some("percent"))"},
      {with("fields", R"({"x:A":{"properties":{"p":{"type":{"type":"number"}}}}})"), "s.json.gz: invalid schema: number format None"},
      {with("enums", R"({"E":{}})"), "s.json.gz: invalid schema: enum E"},
      {"{", "s.json.gz: invalid JSON: "},
  };
  for (const auto& [doc, expected] : cases) {
    const std::string got = display(doc);
    EXPECT_TRUE(got.starts_with(expected)) << doc << "\n  got " << got;
  }
  EXPECT_EQ(parse_compiled_schema("s", gzipped("{\"a\":\"\xff\"}")).error().to_string(),
            "s: stream did not contain valid UTF-8");
}

TEST(CompiledSchema, ValuesOutsideAnEnum) {
  const EnumTable table = {{"Permission", {"a", "b"}}, {"Empty", {}}};
  EXPECT_TRUE(enum_has_value(table, "Permission", "a"));
  EXPECT_FALSE(enum_has_value(table, "Permission", "A"));
  EXPECT_FALSE(enum_has_value(table, "Empty", ""));
  EXPECT_FALSE(enum_has_value(table, "Missing", "a"));
  EXPECT_FALSE(enum_has_value({}, "Permission", "a"));
  const std::map<std::string, std::vector<std::string>> lists = {{"r1", {"a", "x", "b"}}, {"r2", {"y"}}};
  const std::vector<std::pair<std::string, std::string>> expected = {{"x", "r1"}, {"y", "r2"}};
  EXPECT_EQ(values_outside_enum(table, "Permission", lists), expected);
  EXPECT_EQ(values_outside_enum(table, "Missing", lists).size(), 4u);
}

TEST(CompiledSchema, BuiltInDocumentsLoad) {
  const std::pair<const char*, std::span<const uint8_t>> documents[] = {
      {"schema/v0.16.27.json.gz", builtin_schema_v016()},
      {"schema/v1.json.gz", builtin_schema_v1()},
      {"schema/v1_oss.json.gz", builtin_schema_v1_oss()},
  };
  for (const auto& [name, bytes] : documents) {
    auto schema = parse_compiled_schema(name, bytes);
    ASSERT_TRUE(schema) << schema.error().to_string();
    EXPECT_NE(schema->object("x:Account"), nullptr) << name;
    EXPECT_TRUE(schema->has_enum("Permission")) << name;
    // Every kind has a schema, and every property schema named has its fields.
    for (const auto& [object, def] : schema->objects()) {
      if (def.kind != ObjectKind::view) {
        EXPECT_NE(schema->schema(object), nullptr) << name << " " << object;
      }
    }
    for (const auto& [schema_name, def] : schema->schemas()) {
      if (def.single) {
        EXPECT_NE(schema->fields(*def.single), nullptr) << *def.single;
      }
      for (const auto& v : def.variants) {
        if (v.schema_name) {
          EXPECT_NE(schema->fields(*v.schema_name), nullptr) << *v.schema_name;
        }
      }
    }
  }
  auto oss = parse_compiled_schema("schema/v1_oss.json.gz", builtin_schema_v1_oss());
  ASSERT_TRUE(oss);
  for (const auto& [object, def] : oss->objects()) EXPECT_FALSE(def.enterprise) << object;
}

}  // namespace
}  // namespace mapping
