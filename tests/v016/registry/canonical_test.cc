#include "v016/registry/canonical.h"

#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

#include <cmath>

namespace v016::registry {
namespace {

using testing::parse;

std::vector<std::string> missing(std::string_view input, std::string_view canonical) {
  std::string path;
  std::vector<std::string> listing;
  json::missing_fields(parse(input), parse(canonical), path, listing);
  EXPECT_TRUE(path.empty());
  return listing;
}

TEST(MissingFieldsTest, ListsAbsentMembersDepthFirst) {
  EXPECT_EQ(missing(R"({"b": 1, "a": {"y": 2, "x": null}, "c": [{"k": 1}, {"k": 2}]})",
                    R"({"a": {}, "c": [{"k": 1}]})"),
            (std::vector<std::string>{"a.y", "b", "c.1"}));
  EXPECT_EQ(missing(R"({"list": [1, 2, 3]})", R"({"list": [1]})"),
            (std::vector<std::string>{"list.1", "list.2"}));
  EXPECT_EQ(missing(R"({"match": [{"if": "a"}, {"if": "b", "x": 1}]})",
                    R"({"match": {"0": {"if": "a"}, "1": {"if": "b"}}})"),
            std::vector<std::string>{"match.1.x"});
  EXPECT_EQ(missing(R"({"a.b": 1})", "{}"), std::vector<std::string>{"a.b"});
  EXPECT_TRUE(missing(R"({"a": 1})", R"("text")").empty());
  EXPECT_TRUE(missing(R"([null, null])", "[]").empty());
  EXPECT_TRUE(missing("5", "{}").empty());
}

TEST(CanonicalJsonTest, RefusesUnknownKindsAndMembers) {
  auto unknown = canonicalize_json("x:x:Domain", 12, parse("{}"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().to_string(), "fatal error: unknown v0.16 registry object x:x:Domain");
  EXPECT_EQ(canonicalize_json("x:", std::nullopt, parse("{}")).error().message(), "unknown v0.16 registry object x:");

  auto extra = canonicalize_json("x:AcmeProvider", 12, parse(R"({"zeta": 1, "alpha": "a", "nothing": null})"));
  ASSERT_FALSE(extra);
  EXPECT_EQ(extra.error().to_string(),
            "account error: invalid v0.16 data: x:AcmeProvider/12: v0.16 does not know the fields alpha, zeta");
  EXPECT_EQ(canonicalize_json("Alert", std::nullopt, parse(R"({"id": "b"})")).error().message(),
            "invalid v0.16 data: Alert: v0.16 does not know the fields id");
  EXPECT_EQ(canonicalize_json("Alert", 3, parse(R"({"enable": 1})")).error().message(),
            "invalid v0.16 data: Alert/3: not a valid v0.16 object: invalid type: integer `1`, expected a boolean");
  // A set member written false is dropped by the reader, so it is missing.
  EXPECT_FALSE(canonicalize_json("AcmeProvider", 1, parse(R"({"contact": {"a": false}})")));
  EXPECT_TRUE(canonicalize_json("AcmeProvider", 1, parse(R"({"contact": {"a": null}})")));
  // The array form reads, but its positions never reach the canonical form.
  EXPECT_EQ(canonicalize_json("Alert", 1, parse(R"([{}])")).error().message(),
            "invalid v0.16 data: Alert/1: v0.16 does not know the fields 0");
}

TEST(CanonicalJsonTest, SameObjectSameCanonicalForm) {
  auto a = canonicalize_json("AcmeProvider", 1, parse(R"({"accountKey": "k", "contact": {"a": true}, "id": null})"));
  auto b = canonicalize_json("x:AcmeProvider", 1, parse(R"({"contact": {"a": true}, "accountKey": "k"})"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ((*a)["accountKey"], "k");  // secrets in clear
  EXPECT_FALSE(a->contains("id"));
}

struct Record {
  std::optional<std::uint64_t> id;
  std::string object;
  platform::json::Json value;
};

TEST(FindObjectTest, FirstRecordWithoutIdOfTheKind) {
  const ObjectType alert = *ObjectType::parse("Alert");
  EXPECT_FALSE(*json::find_object(std::vector<Record>{}, alert));
  std::vector<Record> list = {
      {5, "Alert", parse(R"({"enable": false})")},
      {std::nullopt, "alert", parse("{}")},
      {std::nullopt, "X:Alert", parse("{}")},
      {std::nullopt, "x:Alert", parse(R"({"enable": false})")},
      {std::nullopt, "Alert", parse(R"({"enable": 5})")},
  };
  auto found = json::find_object(list, alert);
  ASSERT_TRUE(found && *found);
  EXPECT_FALSE((*found)->get<schema::Alert>()->enable);
  list.erase(list.begin() + 3);
  auto failed = json::find_object(list, alert);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(),
            "fatal error: cannot read the Alert setting of the rollback target: invalid type: integer `5`, expected a boolean");
  list.pop_back();
  EXPECT_FALSE(*json::find_object(list, alert));
}

TEST(JsonValueTest, ElementTexts) {
  EXPECT_EQ(JsonValue::element_to_string(JsonId{std::uint64_t{0}}), "a");
  EXPECT_EQ(JsonValue::element_to_string(JsonId{JsonId::Reference{"abc"}}), "#abc");
  v016::types::BlobId blob;
  blob.blob_class = v016::types::BlobClass::document(1, 2, 3);
  EXPECT_EQ(JsonValue::element_to_string(JsonId{blob}).size(), 58u);
  auto v = JsonValue::object();
  v.push(Property(25), JsonValue::unsigned_number(UINT64_MAX));
  v.push(std::string("name"), JsonValue::signed_number(-1));
  v.push(Property(26), JsonValue::float_number(std::nan("")));
  v.push(Property(27), JsonValue::signed_number(7));
  v.push(Property(28), JsonValue::object());
  v.push(Property(29), JsonValue::array({}));
  EXPECT_EQ(v.to_json(), parse(R"({"name": -1, "allowInvalidCerts": null, "temperature": 7, "model": {}, "timeout": []})"));
}

}  // namespace
}  // namespace v016::registry
