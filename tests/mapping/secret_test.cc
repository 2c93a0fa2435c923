#include "mapping/secret.h"

#include <gtest/gtest.h>

namespace mapping {
namespace {

using platform::json::Json;

PropertyDef typed(ValueType::Kind kind, std::string name = {}, bool secret = false) {
  PropertyDef def;
  def.type.kind = kind;
  def.type.name = std::move(name);
  def.type.secret = secret;
  return def;
}

TEST(Secret, MasksByDefinitionOrName) {
  const PropertyDef number = typed(ValueType::Kind::number);
  const PropertyDef secret_text = typed(ValueType::Kind::string, {}, true);
  const PropertyDef plain_text = typed(ValueType::Kind::string);
  const PropertyDef key_union = typed(ValueType::Kind::object, "x:SecretKey");
  const PropertyDef other_object = typed(ValueType::Kind::object, "x:Other");
  const Json value_key = Json{{"@type", "Value"}, {"secret", "s3"}};
  const Json file_key = Json{{"@type", "File"}, {"filePath", "/k"}};
  const std::tuple<std::string, const PropertyDef*, Json, Json> cases[] = {
      {"userPassword", nullptr, "pw", "****"},
      {"bindSecret", nullptr, 5, "****"},
      {"bindSecret", &number, 5, 5},
      {"apiKey", nullptr, true, "****"},
      {"sessionToken", nullptr, "t", "****"},
      {"keyPrefix", nullptr, "k", "****"},
      {"passphrase", nullptr, "p", "p"},
      {"value", &secret_text, "v", "****"},
      {"password", &plain_text, "v", "v"},  // the definition decides
      {"key", &key_union, value_key, Json{{"@type", "Value"}, {"secret", "****"}}},
      {"key", &key_union, file_key, file_key},
      {"attrSecret", nullptr, Json::array({"a", "b"}), Json::array({"****", "****"})},
      {"attrs", nullptr, Json::array({Json{{"secret", 1}, {"n", 2}}}), Json::array({Json{{"secret", "****"}, {"n", 2}}})},
      {"store", &other_object, Json{{"nested", Json{{"secret", "x"}}}}, Json{{"nested", Json{{"secret", "****"}}}}},
      {"password", nullptr, nullptr, nullptr},
      {"password", &secret_text, nullptr, nullptr},
  };
  for (const auto& [name, def, value, shown] : cases) EXPECT_EQ(mask_secret(name, def, value), shown) << name << value;
}

TEST(Secret, MaskAllKeepsTypesAndShape) {
  const Json value = {{"@type", "S3"}, {"port", 9000}, {"secret", "s"}, {"tls", true}, {"none", nullptr},
                      {"list", Json::array({1, Json{{"@type", "T"}}})}};
  const Json shown = {{"@type", "S3"}, {"port", "****"}, {"secret", "****"}, {"tls", "****"}, {"none", nullptr},
                      {"list", Json::array({"****", Json{{"@type", "T"}}})}};
  EXPECT_EQ(mask_all(value), shown);
}

}  // namespace
}  // namespace mapping
