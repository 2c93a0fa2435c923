// Delivery errors and the DKIM results of DMARC report records: their JSON
// forms, the numbered result list, and the checks the holding kinds run.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/schema/delivery_error.h"
#include "v1/registry/schema/dmarc_dkim_result.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::DeliveryError;
using schema::DmarcDkimResult;
using ResultList = std::vector<types::Item<DmarcDkimResult>>;

const desc::TypeDesc kResultList{desc::TypeCode::Items, nullptr, nullptr, nullptr, desc::find_type("DmarcDkimResult"),
                                 nullptr, nullptr, &desc::items_ops<DmarcDkimResult>};

template <class T>
std::expected<T, std::string> read(const desc::TypeDesc& type, const std::string& text) {
  T value{};
  const engine::ReadContext ctx{engine::now_seconds()};
  if (auto e = engine::read_json(type, Json::parse(text), &value, ctx)) return std::unexpected(e->text());
  return value;
}

const desc::TypeDesc& error_type() { return *desc::find_type("DeliveryError"); }
const desc::TypeDesc& result_type() { return *desc::find_type("DmarcDkimResult"); }

Property prop(const char* n) { return Property::parse(n).value(); }

TEST(DeliveryErrorTest, ReadsWithDefaultsAndEveryValue) {
  auto empty = read<DeliveryError>(error_type(), "{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, DeliveryError{});
  EXPECT_EQ(empty->errorType, schema::DeliveryErrorType::dnsError);

  auto full = read<DeliveryError>(error_type(), R"({"errorType":"unexpectedResponse","errorCommand":"RCPT TO",
      "responseCode":550,"responseEnhanced":"5.1.1","responseHostname":"mx","responseMessage":"Mailbox busy",
      "errorMessage":null,"other":[1]})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->errorType, schema::DeliveryErrorType::unexpectedResponse);
  EXPECT_EQ(full->errorCommand, "RCPT TO");
  EXPECT_EQ(full->responseCode, 550u);
  EXPECT_EQ(full->responseEnhanced, "5.1.1");
  EXPECT_EQ(full->responseHostname, "mx");
  EXPECT_EQ(full->responseMessage, "Mailbox busy");
  EXPECT_FALSE(full->errorMessage);
  EXPECT_EQ(read<DeliveryError>(error_type(), engine::write_json(error_type(), &*full).dump()), *full);

  auto positional = read<DeliveryError>(error_type(), R"(["io","m"])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->errorType, schema::DeliveryErrorType::io);
  EXPECT_EQ(positional->errorMessage, "m");
  auto high = read<DeliveryError>(error_type(), R"({"responseCode":999,"errorMessage":""})");
  ASSERT_TRUE(high);
  EXPECT_EQ(high->responseCode, 999u);
  EXPECT_EQ(high->errorMessage, "");
}

TEST(DeliveryErrorTest, ReadErrors) {
  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"errorType":null})", "invalid type: null, expected a string"},
      {R"({"responseCode":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"responseCode":4.5})", "invalid type: floating point `4.5`, expected u64"},
      {R"({"responseCode":"550"})", "invalid type: string \"550\", expected u64"},
      {R"({"errorMessage":5})", "invalid type: integer `5`, expected a string"},
      {R"(5)", "invalid type: integer `5`, expected struct DeliveryError"},
  };
  for (const auto& c : cases) {
    auto r = read<DeliveryError>(error_type(), c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
  for (const char* name : {"DnsError", "dns_error", ""}) {
    auto r = read<DeliveryError>(error_type(), Json{{"errorType", name}}.dump());
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), "unknown variant `" + std::string(name) +
                             "`, expected one of `dnsError`, `unexpectedResponse`, `connectionError`, `tlsError`, "
                             "`daneError`, `mtaStsError`, `rateLimited`, `concurrencyLimited`, `io`, `encryptionError`");
  }
}

TEST(DeliveryErrorTest, WritesEveryMember) {
  DeliveryError e;
  e.errorType = schema::DeliveryErrorType::connectionError;
  EXPECT_EQ(engine::write_json(error_type(), &e),
            Json::parse(R"({"errorType":"connectionError","errorMessage":null,"errorCommand":null,
                "responseHostname":null,"responseCode":null,"responseEnhanced":null,"responseMessage":null})"));
}

TEST(DeliveryErrorTest, ChecksOfTheHoldingKinds) {
  DeliveryError e;
  e.errorMessage = "";
  e.responseCode = 700;
  ValidationErrors out;
  engine::validate(error_type(), &e, out);
  EXPECT_EQ(out, (ValidationErrors{ValidationError::required(prop("errorMessage")),
                                   ValidationError::max_value(prop("responseCode"), 599)}));
  e.errorMessage = "x";
  e.responseCode = 99;
  out.clear();
  engine::validate(error_type(), &e, out);
  EXPECT_EQ(out, (ValidationErrors{ValidationError::min_value(prop("responseCode"), 100)}));
}

TEST(DmarcDkimResultTest, ListReads) {
  auto empty = read<ResultList>(kResultList, "{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(engine::write_json(kResultList, &*empty), Json::object());

  auto ordered = read<ResultList>(kResultList, R"({"10":{"domain":"b"},"9":["a","s","pass"]})");
  ASSERT_TRUE(ordered) << ordered.error();
  ASSERT_EQ(ordered->size(), 2u);
  EXPECT_EQ((*ordered)[0].number, 9u);
  EXPECT_EQ((*ordered)[0].value, (DmarcDkimResult{"a", "s", schema::DkimAuthResult::pass, std::nullopt}));
  EXPECT_EQ((*ordered)[1].number, 10u);
  EXPECT_EQ(engine::write_json(kResultList, &*ordered).dump(),
            R"({"10":{"domain":"b","humanResult":null,"result":"none","selector":""},)"
            R"("9":{"domain":"a","humanResult":null,"result":"pass","selector":"s"}})");

  auto same = read<ResultList>(kResultList, R"({"01":{"domain":"x"},"1":{"domain":"y"},"+3":{},"4294967295":[]})");
  ASSERT_TRUE(same) << same.error();
  ASSERT_EQ(same->size(), 3u);
  EXPECT_EQ((*same)[0].value.domain, "y");
  EXPECT_EQ((*same)[2].number, 4294967295u);

  auto temp = read<ResultList>(kResultList, R"({"0":{"result":"tempError","humanResult":"h","algorithm":"x"}})");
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
    auto r = read<ResultList>(kResultList, c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
  for (const char* name : {"PASS", "Pass", "temperror", ""}) {
    auto r = read<ResultList>(kResultList, Json{{"0", {{"result", name}}}}.dump());
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), "unknown variant `" + std::string(name) +
                             "`, expected one of `none`, `pass`, `fail`, `policy`, `neutral`, `tempError`, `permError`");
  }
}

TEST(DmarcDkimResultTest, ChecksOfTheHoldingKinds) {
  DmarcDkimResult r;
  r.humanResult = "";
  ValidationErrors out;
  engine::validate(result_type(), &r, out);
  EXPECT_EQ(out, (ValidationErrors{ValidationError::required(prop("domain")), ValidationError::required(prop("selector")),
                                   ValidationError::required(prop("humanResult"))}));
}

}  // namespace
}  // namespace v1::registry
