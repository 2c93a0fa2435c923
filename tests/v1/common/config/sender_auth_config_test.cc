// Sender authentication settings over an SQLite registry: the built-in
// verification defaults, a stored expression that does not compile costing
// one entry for its own property only, an empty stored expression, and the
// two variable sets.
#include "v1/common/config/sender_auth_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v1/common/expr/vocabulary.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config {
namespace {

using v1::store::test_support::SettingsRegistry;

constexpr std::uint16_t kSenderAuthKind = 90, kMtaStageDataKind = 72;

std::vector<std::string> sender_auth_issues(const v1::store::registry::Bootstrap& context) {
  std::vector<std::string> out;
  for (const auto& issue : context.issues()) out.push_back(v1::store::registry::issue_debug_form(issue));
  return out;
}

// The name of the single named constant `e` consists of, or "" otherwise.
std::string constant_of(const expr::Expression& e) {
  if (e.items.size() != 1) return "";
  const auto* c = std::get_if<expr::NamedConstant>(&e.items[0].value);
  return c ? std::string(expr::constant_names()[c->id]) : "";
}

// A verification block as (conditions, then-constant of the first one,
// else-constant).
struct VerdictShape {
  std::size_t conditions;
  std::string first_then;
  std::string otherwise;
  friend bool operator==(const VerdictShape&, const VerdictShape&) = default;
};
std::ostream& operator<<(std::ostream& os, const VerdictShape& s) {
  return os << s.conditions << "/" << s.first_then << "/" << s.otherwise;
}
VerdictShape shape_of(const expr::IfBlock& b) {
  return {b.conditions.size(), b.conditions.empty() ? "" : constant_of(b.conditions[0].second),
          constant_of(b.default_expression)};
}

const VerdictShape kPort25Relaxed{1, "relaxed", "disable"};

TEST(SenderAuthSettings, AbsentObjectGivesTheBuiltInVerification) {
  SettingsRegistry reg;
  auto context = reg.bootstrap();
  auto auth = parse_sender_auth(context);
  EXPECT_TRUE(context.issues().empty());
  EXPECT_TRUE(auth.dkim_strict);
  struct Case {
    const expr::IfBlock& block;
    VerdictShape shape;
    std::uint16_t property;
  };
  const Case cases[] = {{auth.dkim_verify, {0, "", "relaxed"}, 801},  {auth.spf_ehlo_verify, kPort25Relaxed, 802},
                        {auth.spf_from_verify, kPort25Relaxed, 803}, {auth.arc_verify, {0, "", "disable"}, 804},
                        {auth.dmarc_verify, kPort25Relaxed, 805},    {auth.reverse_ip_verify, kPort25Relaxed, 806}};
  for (const auto& c : cases) {
    EXPECT_EQ(shape_of(c.block), c.shape) << c.property;
    EXPECT_EQ(c.block.property, c.property);
    EXPECT_EQ(c.block.object_kind.id(), kSenderAuthKind);
    EXPECT_FALSE(c.block.program.instructions.empty());
  }
  // The signing rule: one condition giving the sender's domain, else false.
  EXPECT_EQ(auth.dkim_sign_domain.conditions.size(), 1u);
  EXPECT_EQ(auth.dkim_sign_domain.property, 271);
  EXPECT_EQ(auth.dkim_sign_domain.object_kind.id(), kMtaStageDataKind);
}

TEST(SenderAuthSettings, BadDmarcCostsOneEntryAndOnlyItsOwnValue) {
  SettingsRegistry reg;
  reg.put_json_singleton(kSenderAuthKind, R"({"dkimStrict": false, "dkimVerify": {"else": "strict"},
      "spfEhloVerify": {"else": "strict"}, "reverseIpVerify": {"match": {"0": {"if": "is_tls", "then": "strict"}},
      "else": "relaxed"}, "dmarcVerify": {"else": "(("}})");
  auto context = reg.bootstrap();
  auto auth = parse_sender_auth(context);
  const auto issues = sender_auth_issues(context);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_NE(issues[0].find("DmarcVerify"), std::string::npos) << issues[0];
  EXPECT_NE(issues[0].find("Error parsing 'else' expression: "), std::string::npos) << issues[0];
  EXPECT_EQ(shape_of(auth.dmarc_verify), kPort25Relaxed);
  EXPECT_EQ(auth.dmarc_verify.property, 805);
  EXPECT_FALSE(auth.dkim_strict);
  EXPECT_EQ(shape_of(auth.dkim_verify), (VerdictShape{0, "", "strict"}));
  EXPECT_EQ(shape_of(auth.spf_ehlo_verify), (VerdictShape{0, "", "strict"}));
  EXPECT_EQ(shape_of(auth.reverse_ip_verify), (VerdictShape{1, "strict", "relaxed"}));
  EXPECT_EQ(shape_of(auth.spf_from_verify), kPort25Relaxed);
}

// The registry's validation turns an expression without an else value
// away (the whole object then takes its defaults), so an empty one reaches
// the compiling step only from a record handed over directly.
TEST(SenderAuthSettings, EmptyExpressionGivesAnEmptyBlock) {
  SettingsRegistry reg;
  reg.put_json_singleton(kSenderAuthKind, R"({"arcVerify": {"else": ""}, "dkimVerify": {"else": "strict"}})");
  auto context = reg.bootstrap();
  auto stored = parse_sender_auth(context);
  ASSERT_EQ(sender_auth_issues(context).size(), 1u);
  EXPECT_EQ(shape_of(stored.dkim_verify), (VerdictShape{0, "", "relaxed"}));

  v1::registry::schema::SenderAuth record;
  record.arcVerify = {};
  auto direct = reg.bootstrap();
  auto auth = compile_sender_auth(direct, record, {});
  EXPECT_TRUE(direct.issues().empty());
  EXPECT_TRUE(auth.arc_verify.conditions.empty());
  EXPECT_TRUE(auth.arc_verify.default_expression.items.empty());
  EXPECT_TRUE(auth.arc_verify.program.instructions.empty());
  EXPECT_EQ(auth.arc_verify.property, 804);
  EXPECT_EQ(shape_of(auth.dkim_verify), (VerdictShape{0, "", "relaxed"}));
}

// The checks made before a message is known may not look at its sender;
// the message-level ones may.
TEST(SenderAuthSettings, ConnectionChecksRejectMessageVariables) {
  SettingsRegistry reg;
  const std::string rule =
      R"({"match": {"0": {"if": "sender_domain == 'a.org'", "then": "strict"}}, "else": "disable"})";
  reg.put_json_singleton(kSenderAuthKind, R"({"spfFromVerify": )" + rule + R"(, "dmarcVerify": )" + rule + "}");
  reg.put_json_singleton(kMtaStageDataKind, R"({"dkimSignDomain": {"else": "'example.org'"}})");
  auto context = reg.bootstrap();
  auto auth = parse_sender_auth(context);
  const auto issues = sender_auth_issues(context);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_NE(issues[0].find("SpfFromVerify"), std::string::npos) << issues[0];
  EXPECT_EQ(shape_of(auth.spf_from_verify), kPort25Relaxed);
  EXPECT_EQ(shape_of(auth.dmarc_verify), (VerdictShape{1, "strict", "disable"}));
  ASSERT_EQ(auth.dkim_sign_domain.default_expression.items.size(), 1u);
  EXPECT_TRUE(auth.dkim_sign_domain.conditions.empty());
  EXPECT_EQ(auth.dkim_sign_domain.default_expression.items[0].value, expr::Value(std::string("example.org")));
}

}  // namespace
}  // namespace v1::common::config
