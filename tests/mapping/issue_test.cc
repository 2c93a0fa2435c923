#include "mapping/issue.h"

#include <gtest/gtest.h>

namespace mapping {
namespace {

using platform::json::Json;

const ObjectRef kDomain{ObjectId::numeric(1), "x:Domain"};
const ObjectRef kTenant{ObjectId::numeric(32), "x:Tenant"};
const ObjectRef kAcme{ObjectId::named("le"), "x:AcmeProvider"};

TEST(Issue, Texts) {
  const std::tuple<Issue, std::string> cases[] = {
      {{kDomain, issue::Dropped{{DropReason::Kind::invalid_value}, Json(5)}, "aliases/0"},
       "warning: x:Domain/b aliases/0: dropped (invalid value), was 5"},
      {{kDomain, issue::Dropped{{DropReason::Kind::no_equivalent}, std::nullopt}, ""},
       "warning: x:Domain/b: dropped (no equivalent in the target version)"},
      {{kDomain, issue::Dropped{{DropReason::Kind::enterprise_only}, std::nullopt}, "p"},
       "warning: x:Domain/b p: dropped (enterprise only, target is open source)"},
      {{kDomain, issue::Dropped{{DropReason::Kind::owner_not_listed, ObjectRef{ObjectId::numeric(2), "x:Account"}}, {}},
        ""},
       "warning: x:Domain/b: dropped (its owner x:Account/c is not listed by the source)"},
      {{kDomain, issue::Dropped{{DropReason::Kind::duplicate_key, ObjectRef{ObjectId::numeric(0), "x:Domain"}, "a.org"},
                                {}},
        ""},
       "warning: x:Domain/b: dropped (x:Domain/a has the same unique key a.org in the target version and is kept)"},
      {{kDomain, issue::Dropped{{DropReason::Kind::merged, ObjectRef{ObjectId::numeric(0), "x:Domain"}, "k", "w"}, {}},
        ""},
       "warning: x:Domain/b: dropped (merged into x:Domain/a, which has the same unique key k in the target version; "
       "it was w)"},
      {{kDomain, issue::Clamped{Json(0), Json(1)}, "p"}, "warning: x:Domain/b p: clamped 0 to 1"},
      {{kDomain, issue::DefaultPinned{Json{{"b", 1}, {"a", "x y"}}}, "p"},
       "info: x:Domain/b p: v0.16 default {\"a\":\"x y\",\"b\":1} kept (changed default pinned)"},
      {{kDomain, issue::DefaultReplaced{Json::array({1, 2})}, "p"},
       "info: x:Domain/b p: v0.16 default [1,2] replaced by the new default"},
      {{kDomain, issue::Note{"counter_read", "m"}, ""}, "warning: x:Domain/b: counter_read: m"},
      {{kDomain, issue::Note{"dezev_custom_bundle", "m"}, ""}, "warning: x:Domain/b: dezev_custom_bundle: m"},
      {{kDomain, issue::Note{"spam_tag", "m"}, ""}, "info: x:Domain/b: spam_tag: m"},
      {{kDomain, issue::UnknownKept{}, "q"}, "warning: x:Domain/b q: unknown in the source schema, kept as is"},
      {{kDomain, issue::ReferenceRemoved{kAcme}, "acme"},
       "warning: x:Domain/b acme: reference to x:AcmeProvider/#le removed (target not migrated)"},
      {{kDomain, issue::ReferenceOtherTenant{kAcme}, ""},
       "warning: x:Domain/b: reference to x:AcmeProvider/#le removed (it is not in the same tenant, which v1 requires)"},
      {{kDomain, issue::ReferenceRedirected{kAcme, ObjectRef{ObjectId::numeric(7), "x:AcmeProvider"}}, ""},
       "info: x:Domain/b: reference to x:AcmeProvider/#le now points at its copy x:AcmeProvider/h in the same tenant"},
      {{kDomain, issue::UnclearableReference{kAcme}, ""},
       "error: x:Domain/b: references x:AcmeProvider/#le, which is not migrated, and cannot be cleared"},
      {{kDomain, issue::TenantMismatch{kAcme, std::nullopt, kTenant}, ""},
       "error: x:Domain/b: references x:AcmeProvider/#le, which is not in any tenant, while this object is in "
       "x:Tenant/ba; v1 requires both in the same tenant, so give them the same tenant in v0.16 (or remove it from "
       "both) and run prepare again"},
      {{kDomain, issue::TenantMismatch{kAcme, ObjectRef{ObjectId::numeric(3), "x:Tenant"}, kTenant}, ""},
       "error: x:Domain/b: references x:AcmeProvider/#le, which is in x:Tenant/d, while this object is in "
       "x:Tenant/ba; v1 requires both in the same tenant, so give them the same tenant in v0.16 (or remove it from "
       "both) and run prepare again"},
      {{ObjectRef{ObjectId::singleton(), "x:Report"}, issue::Moved{"x:Domain.alias"}, "legacy"},
       "info: x:Report legacy: moved to x:Domain.alias"},
      {{kDomain, issue::Cycle{}, ""}, "error: x:Domain/b: part of a reference cycle that cannot be split"},
      {{kDomain, issue::Deferred{}, "roles"},
       "info: x:Domain/b roles: written without this reference first, then updated (Outcome::deferred)"},
  };
  for (const auto& [issue, text] : cases) EXPECT_EQ(issue_text(issue), text);
}

TEST(Issue, CompactJsonEscapesAndOrders) {
  EXPECT_EQ(compact_json(Json{{"z", "a\"b\n"}, {"@type", nullptr}}), R"({"@type":null,"z":"a\"b\n"})");
  EXPECT_EQ(compact_json(Json("\xff")), "\"\xef\xbf\xbd\"");  // invalid UTF-8 is replaced, not thrown
}

TEST(Issue, PushIssueCopiesTheObjectAndPath) {
  std::vector<Issue> issues;
  push_issue(issues, kDomain, "a/b", issue::Cycle{});
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].object, kDomain);
  EXPECT_EQ(issues[0].path, "a/b");
  EXPECT_EQ(issues[0].severity(), Severity::error);
  EXPECT_FALSE(issues[0].note_name());
}

}  // namespace
}  // namespace mapping
