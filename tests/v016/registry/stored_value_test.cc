// The stored form of whole records and of the shared structures, from
// fixed byte vectors.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;

const char* kAdmin = "01 01 05 41 64 6D 69 6E 00 01 06 2F 61 64 6D 69 6E 80 B0 F1 FB 1C 00 00";

TEST(StoredValueTest, ApplicationWorkedExample) {
  auto o = read("Application", R"({"description": "Admin", "urlPrefix": {"/admin": true}})");
  const auto& app = *o.get<schema::Application>();
  EXPECT_TRUE(app.enabled);
  EXPECT_EQ(app.autoUpdateFrequency.millis(), 7776000000u);
  EXPECT_EQ(o.encode(), hex(kAdmin));
  EXPECT_EQ(decode("Application", kAdmin), o);
  // Revision 0: no oauthClientId byte.
  auto r0 = hex(kAdmin);
  r0[0] = 0;
  r0.pop_back();
  EXPECT_EQ(*pickle::decode_object(o.kind(), r0), o);
  // Revision 1 without the last byte is corrupt.
  auto cut = hex(kAdmin);
  cut.pop_back();
  EXPECT_FALSE(pickle::decode_object(o.kind(), cut));
  // A higher revision reads like the current one; extra bytes are ignored.
  auto later = concat(hex(kAdmin), hex("01 02 03"));
  later[0] = 7;
  EXPECT_EQ(*pickle::decode_object(o.kind(), later), o);
}

TEST(StoredValueTest, LargeRecordsAreCompressed) {
  auto o = read("Application", "{}");
  o.get<schema::Application>()->description = std::string(10000, 'a');
  auto bytes = o.encode();
  EXPECT_EQ(bytes[0], 0x81);
  EXPECT_LT(bytes.size(), 1000u);
  EXPECT_EQ(*pickle::decode_object(o.kind(), bytes), o);
}

// Encodes and decodes one value of a named shared type.
struct Shared {
  const desc::TypeDesc& type;
  explicit Shared(const char* name) : type(*desc::find_type(name)) {}

  std::vector<std::uint8_t> encode(const platform::json::Json& json) const {
    auto value = make();
    EXPECT_FALSE(engine::read_json(type, json, value.get(), {0})) << json.dump();
    pickle::Writer w;
    engine::encode(type, value.get(), w);
    return w.take();
  }
  std::string error(const platform::json::Json& json) const {
    auto value = make();
    auto e = engine::read_json(type, json, value.get(), {0});
    return e ? e->text() : "";
  }
  bool decodes(std::string_view bytes) const {
    auto value = make();
    pickle::Reader r(hex(bytes), 0);
    return engine::decode(type, value.get(), r);
  }
  std::vector<std::string> findings(const platform::json::Json& json) const {
    auto value = make();
    EXPECT_FALSE(engine::read_json(type, json, value.get(), {0}));
    ValidationErrors out;
    engine::validate(type, value.get(), out);
    std::vector<std::string> texts;
    for (const auto& e : out) texts.push_back(e.to_string());
    return texts;
  }
  platform::json::Json value(const platform::json::Json& json) const {
    auto value = make();
    EXPECT_FALSE(engine::read_json(type, json, value.get(), {0}));
    return engine::to_value(type, value.get()).to_json();
  }
  std::shared_ptr<void> make() const {
    if (type.structure) return std::shared_ptr<void>(type.structure->create(), type.structure->destroy);
    return std::shared_ptr<void>(type.union_->create(), type.union_->destroy);
  }
};

TEST(SecretsTest, StoredForms) {
  EXPECT_EQ(Shared("SecretKeyOptional").encode(parse(R"({"@type": "None", "secret": "x"})")), hex("00"));
  EXPECT_EQ(Shared("SecretKey").encode(parse(R"({"filePath": "/run/keys/db", "@type": "File"})")),
            concat(hex("02 0C"), text_bytes("/run/keys/db")));
  EXPECT_EQ(Shared("SecretKey").encode(parse(R"(["File", "/p"])")), concat(hex("02 02"), text_bytes("/p")));
  EXPECT_EQ(Shared("SecretKey").encode(parse("[\"File\"]")), hex("02 00"));
  EXPECT_EQ(Shared("HttpAuth").encode(parse(R"({"@type": "Basic", "username": "admin",
      "secret": {"@type": "EnvironmentVariable", "variableName": "MY_VAR"}})")),
            concat(concat(hex("01 05"), text_bytes("admin")), concat(hex("01 06"), text_bytes("MY_VAR"))));
  EXPECT_EQ(Shared("HttpAuth").encode(parse(R"({"@type": "Basic"})")), hex("01 00 00 00"));
  EXPECT_EQ(Shared("HttpAuth").encode(parse(R"({"@type": "Unauthenticated"})")), hex("00"));
  EXPECT_EQ(Shared("HttpAuth").encode(parse(R"({"@type": "Bearer", "bearerToken": {"@type": "File", "filePath": "/run/keys/token"}})")),
            concat(hex("02 02 0F"), text_bytes("/run/keys/token")));
  EXPECT_EQ(Shared("SecretKey").encode(parse(R"({"@type": 2})")), hex("02 00"));
  EXPECT_EQ(Shared("SecretKeyOptional").encode(parse(R"({"@type": 3})")), hex("03 00"));
}

TEST(SecretsTest, ReadErrors) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"SecretKey", R"({"filePath": "x"})", "missing field `@type`"},
      {"SecretKey", R"({"@TYPE": "File"})", "missing field `@type`"},
      {"SecretKey", R"({"@type": "file"})", "unknown variant `file`, expected one of `Value`, `EnvironmentVariable`, `File`"},
      {"SecretText", R"({"@type": "Value"})", "unknown variant `Value`, expected one of `Text`, `EnvironmentVariable`, `File`"},
      {"SecretKey", R"({"@type": 3})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"SecretKey", R"({"@type": -1})", "invalid type: integer `-1`, expected variant identifier"},
      {"SecretKey", R"({"@type": null})", "invalid type: null, expected variant identifier"},
      {"SecretKey", R"(["File", "a", "b"])", "invalid length 2, expected 1 element in sequence"},
      {"SecretKey", "[]", "missing field `@type`"},
      {"SecretKeyOptional", R"(["None", 1])", "invalid length 1, expected 0 elements in sequence"},
      {"SecretKey", R"("x")", "invalid type: string \"x\", expected internally tagged enum SecretKey"},
      {"HttpAuth", "5", "invalid type: integer `5`, expected internally tagged enum HttpAuth"},
      {"SecretKey", R"({"@type": "File", "filePath": 5})", "invalid type: integer `5`, expected a string"},
  };
  for (auto [type, json, error] : cases) EXPECT_EQ(Shared(type).error(parse(json)), error) << json;
}

TEST(SecretsTest, DecodeAndValidate) {
  Shared key("SecretKey"), opt("SecretKeyOptional"), auth("HttpAuth");
  EXPECT_FALSE(opt.decodes("04"));
  EXPECT_FALSE(key.decodes("03"));
  EXPECT_FALSE(auth.decodes("03"));
  EXPECT_TRUE(key.decodes("80 00 00"));
  EXPECT_TRUE(key.decodes("80 80 04 00"));
  EXPECT_FALSE(key.decodes("80 80 80 00"));
  EXPECT_FALSE(key.decodes("00 05 61"));
  EXPECT_FALSE(auth.decodes("01 00 03 00"));
  EXPECT_EQ(key.findings(parse(R"({"@type": "EnvironmentVariable"})")),
            std::vector<std::string>{"Property 'variableName' is required"});
  EXPECT_TRUE(key.findings(parse(R"({"@type": "Value", "secret": " "})")).empty());
  EXPECT_TRUE(opt.findings(parse(R"({"@type": "None"})")).empty());
  EXPECT_EQ(auth.findings(parse(R"({"@type": "Basic"})")),
            (std::vector<std::string>{"Property 'username' is required", "Property 'secret' is required"}));
}

TEST(SecretsTest, GenericValues) {
  Shared key("SecretKey"), auth("HttpAuth");
  EXPECT_EQ(auth.value(parse(R"({"@type": "Unauthenticated"})")), parse(R"({"@type": "Unauthenticated"})"));
  EXPECT_EQ(auth.value(parse(R"({"@type": "Bearer", "bearerToken": {"@type": "File", "filePath": "/f"}})")),
            parse(R"({"bearerToken": {"filePath": "/f", "@type": "File"}, "@type": "Bearer"})"));
  EXPECT_EQ(auth.value(parse(R"({"@type": "Basic", "username": "u", "secret": {"@type": "Value", "secret": "pw"}})"))["username"], "u");
  if (!include_secrets()) {
    EXPECT_EQ(key.value(parse(R"({"@type": "Value", "secret": "pw"})")), parse(R"({"secret": "****", "@type": "Value"})"));
  }
  ShowSecrets show;
  EXPECT_EQ(key.value(parse(R"({"@type": "Value", "secret": "pw"})")), parse(R"({"secret": "pw", "@type": "Value"})"));
}

}  // namespace
}  // namespace v016::registry

namespace v016::registry {
namespace {

using namespace testing;

TEST(RateTest, ReadStoreValidate) {
  Shared rate("Rate");
  EXPECT_EQ(rate.encode(parse(R"({"count": 100, "period": 60000})")), hex("64 E0 D4 03"));
  EXPECT_EQ(rate.encode(parse(R"([100, 60000])")), hex("64 E0 D4 03"));
  EXPECT_EQ(rate.findings(parse(R"({"count": 100})")),
            (std::vector<std::string>{"Invalid value '0' for property 'period'",
                                      "Property 'period' is below minimum value of 1"}));
  EXPECT_EQ(rate.findings(parse(R"({"count": 1000001, "period": 1})")),
            std::vector<std::string>{"Property 'count' exceeds maximum value of 1000000"});
  EXPECT_EQ(rate.findings(parse(R"({"count": 0, "period": 1})")),
            std::vector<std::string>{"Property 'count' is below minimum value of 1"});
  EXPECT_TRUE(rate.findings(parse(R"({"count": 1000000, "period": 1})")).empty());
  EXPECT_EQ(rate.error(parse(R"({"period": "1m"})")), "invalid Duration");
  EXPECT_EQ(rate.error(parse(R"({"count": -1})")), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(rate.error(parse(R"({"count": 1.5})")), "invalid type: floating point `1.5`, expected u64");
  EXPECT_EQ(rate.error(parse("[1, 2, 3]")), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(rate.error(parse("true")), "invalid type: boolean `true`, expected struct Rate");
}

TEST(ExpressionTest, ReadStoreValidate) {
  Shared expr("Expression");
  EXPECT_EQ(expr.findings(parse("{}")), std::vector<std::string>{"Property 'else' is required"});
  EXPECT_EQ(expr.findings(parse(R"({"match": {"0": ["", ""], "1": {"if": " ", "then": "x"}}, "else": "e"})")),
            (std::vector<std::string>{"Property 'if' is required", "Property 'then' is required"}));
  EXPECT_EQ(expr.encode(parse(R"([{"+2": ["a", "b"]}, "c"])")), hex("01 01 61 01 62 01 63"));
  EXPECT_EQ(expr.error(parse(R"({"match": {"4294967296": {}}})")), "invalid integer key: 4294967296");
  EXPECT_EQ(expr.error(parse(R"({"match": {"+": {}}})")), "invalid integer key: +");
  EXPECT_EQ(expr.error(parse(R"({"else": 1})")), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(expr.error(parse("5")), "invalid type: integer `5`, expected struct Expression");
  EXPECT_FALSE(expr.decodes("02 01 61 01 62"));
}

}  // namespace
}  // namespace v016::registry
