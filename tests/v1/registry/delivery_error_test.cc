// The numbered list of the DKIM results of DMARC report records: its JSON
// forms. (Delivery errors and single results have case tables:
// tests/fixtures/registry/v1/types/delivery_error.toml, dmarc_dkim_result.toml.)
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/schema/dmarc_dkim_result.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::DmarcDkimResult;
using ResultList = std::vector<types::Item<DmarcDkimResult>>;

const desc::TypeDesc kResultList{desc::TypeCode::Items, nullptr, nullptr, nullptr, desc::find_type("DmarcDkimResult"),
                                 nullptr, nullptr, &desc::items_ops<DmarcDkimResult>};

template <class T>
std::expected<T, std::string> read_delivery_error(const desc::TypeDesc& type, const std::string& text) {
  T value{};
  const engine::ReadContext ctx{engine::now_seconds()};
  if (auto e = engine::read_json(type, Json::parse(text), &value, ctx)) return std::unexpected(e->text());
  return value;
}

TEST(DmarcDkimResultTest, ListReads) {
  auto empty = read_delivery_error<ResultList>(kResultList, "{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(engine::write_json(kResultList, &*empty), Json::object());

  auto ordered = read_delivery_error<ResultList>(kResultList, R"({"10":{"domain":"b"},"9":["a","s","pass"]})");
  ASSERT_TRUE(ordered) << ordered.error();
  ASSERT_EQ(ordered->size(), 2u);
  EXPECT_EQ((*ordered)[0].number, 9u);
  EXPECT_EQ((*ordered)[0].value, (DmarcDkimResult{"a", "s", schema::DkimAuthResult::pass, std::nullopt}));
  EXPECT_EQ((*ordered)[1].number, 10u);
  EXPECT_EQ(engine::write_json(kResultList, &*ordered).dump(),
            R"({"10":{"domain":"b","humanResult":null,"result":"none","selector":""},)"
            R"("9":{"domain":"a","humanResult":null,"result":"pass","selector":"s"}})");

  auto same = read_delivery_error<ResultList>(kResultList, R"({"01":{"domain":"x"},"+3":{},"4294967295":[]})");
  ASSERT_TRUE(same) << same.error();
  ASSERT_EQ(same->size(), 3u);
  EXPECT_EQ((*same)[0].value.domain, "x");
  EXPECT_EQ((*same)[2].number, 4294967295u);
  auto twice = read_delivery_error<ResultList>(kResultList, R"({"01":{"domain":"x"},"1":{"domain":"y"}})");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), "duplicate integer key: 1");

  auto temp = read_delivery_error<ResultList>(kResultList, R"({"0":{"result":"tempError","humanResult":"h","algorithm":"x"}})");
  ASSERT_TRUE(temp);
  EXPECT_EQ(engine::write_json(kResultList, &*temp).dump(),
            R"({"0":{"domain":"","humanResult":"h","result":"tempError","selector":""}})");
}

TEST(DmarcDkimResultTest, ListErrors) {
  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"":{}})", "invalid integer key: "},
      {R"({"+":{}})", "invalid integer key: +"},
      {R"({"-1":{}})", "invalid integer key: -1"},
      {R"({"a":{}})", "invalid integer key: a"},
      {R"({"4294967296":{}})", "invalid integer key: 4294967296"},
      {R"([])", "invalid type: sequence, expected a map of string keys to values"},
      {R"({"0":5})", "invalid type: integer `5`, expected struct DmarcDkimResult"},
      {R"({"0":["d","s","pass",null,1]})", "invalid length 5, expected fewer elements in array"},
      {R"({"0":{"result":1}})", "invalid type: integer `1`, expected a string"},
      {R"({"0":{"selector":null}})", "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = read_delivery_error<ResultList>(kResultList, c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
  for (const char* name : {"PASS", "Pass", "temperror", ""}) {
    auto r = read_delivery_error<ResultList>(kResultList, Json{{"0", {{"result", name}}}}.dump());
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), "unknown variant `" + std::string(name) +
                             "`, expected one of `none`, `pass`, `fail`, `policy`, `neutral`, `tempError`, `permError`");
  }
}

}  // namespace
}  // namespace v1::registry
