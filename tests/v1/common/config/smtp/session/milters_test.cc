// The milter list: literal addresses, hosts that do not resolve, and the
// compiled enable condition.
#include "v1/common/config/smtp/session/milters.h"

#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v1/store/ephemeral_store.h"

namespace v1::common::config::smtp::session {
namespace {

v1::store::registry::ListedObject milter_object(std::uint64_t id, std::string_view json) {
  auto value = platform::json::parse(json);
  EXPECT_TRUE(value);
  auto object = v1::registry::json::deserialize_object(v1::registry::ObjectType(65), *value);
  EXPECT_TRUE(object) << json;
  return {std::move(*object), id, v1::registry::ObjectType(65), 0};
}

v1::store::registry::Bootstrap milter_context() {
  return v1::store::registry::Bootstrap{
      v1::store::Registry(v1::store::Store(v1::store::EphemeralStore::create()), {})};
}

TEST(Milters, ResolvedInOrderWithoutTheHostsThatDoNotResolve) {
  auto context = milter_context();
  std::vector<v1::store::registry::ListedObject> objects;
  objects.push_back(milter_object(1, R"({"host": "no-such-host.invalid", "port": 11332})"));
  objects.push_back(milter_object(2, R"({"host": "192.0.2.7", "port": 2525, "stages": {"rcpt": true, "data": true}})"));
  objects.push_back(milter_object(3, R"({"host": "::1", "port": 25, "enable": {"else": ""}})"));
  const auto milters = parse_milters(context, objects);
  ASSERT_EQ(milters.size(), 2u);
  EXPECT_EQ(milters[0].id, 2u);
  ASSERT_EQ(milters[0].addresses.size(), 1u);
  EXPECT_EQ(milters[0].addresses[0].addr, (v1::registry::types::IpAddr{false, {192, 0, 2, 7}}));
  EXPECT_EQ(milters[0].addresses[0].port, 2525);
  EXPECT_EQ(milters[0].stages, (std::unordered_set<std::uint16_t>{4, 5}));
  EXPECT_FALSE(milters[0].enable.default_expression.items.empty());  // the stored "true"
  EXPECT_TRUE(milters[1].addresses[0].addr.v6);
  EXPECT_TRUE(milters[1].enable.conditions.empty());
  EXPECT_TRUE(milters[1].enable.default_expression.items.empty());  // empty value: empty block

  ASSERT_EQ(context.issues().size(), 1u);
  const auto& issue = std::get<v1::store::registry::MessageIssue>(context.issues()[0]);
  EXPECT_EQ(issue.id, 1u);
  EXPECT_EQ(issue.message.rfind("Unable to resolve milter hostname no-such-host.invalid: ", 0), 0u) << issue.message;
}

TEST(Milters, VariableOutsideTheListFallsBackToTrue) {
  auto context = milter_context();
  std::vector<v1::store::registry::ListedObject> objects;
  objects.push_back(milter_object(4, R"({"host": "127.0.0.1", "enable": {"else": "subject"}})"));
  const auto milters = parse_milters(context, objects);
  ASSERT_EQ(milters.size(), 1u);
  ASSERT_EQ(context.issues().size(), 1u);
  const std::string form = v1::store::registry::issue_debug_form(context.issues()[0]);
  EXPECT_NE(form.find("Variable subject not allowed in this context"), std::string::npos) << form;
  EXPECT_NE(form.find("property: Enable"), std::string::npos) << form;
  EXPECT_FALSE(milters[0].enable.default_expression.items.empty());  // the default "true"
}

}  // namespace
}  // namespace v1::common::config::smtp::session
