// The owning account of an object: the accountId of the per-account kinds
// and of the Task variants that carry one; nothing for any other kind.
#include <gtest/gtest.h>

#include <optional>

#include "kind_test_util.h"

namespace v016::registry {
namespace {

using namespace testing;

struct OwnerCase {
  const char* kind;
  const char* json;
  std::optional<std::uint64_t> account;
};

const OwnerCase kOwnerCases[] = {
    {"ArchivedItem", R"({"@type": "Email", "accountId": "b"})", 1},
    {"ArchivedItem", R"({"@type": "FileNode", "accountId": "c"})", 2},
    {"ArchivedItem", R"({"@type": "CalendarEvent", "accountId": "d"})", 3},
    {"ArchivedItem", R"({"@type": "ContactCard", "accountId": "e"})", 4},
    {"ArchivedItem", R"({"@type": "SieveScript", "accountId": "f"})", 5},
    {"PublicKey", R"({"accountId": "ba"})", 32},
    {"SpamTrainingSample", R"({"accountId": "b"})", 1},
    {"SpamTrainingSample", R"({"accountId": null})", std::nullopt},
    {"SpamTrainingSample", "{}", std::nullopt},
    {"Task", R"({"@type": "IndexDocument", "accountId": "b"})", 1},
    {"Task", R"({"@type": "CalendarItipMessage", "accountId": "c"})", 2},
    {"Task", R"({"@type": "RestoreArchivedItem", "accountId": "d"})", 3},
    {"Task", R"({"@type": "DestroyAccount", "accountId": "e", "accountDomainId": "f"})", 4},
    {"Task", R"({"@type": "AccountMaintenance"})", 0xFFFFFFFFFFFFFFFFu},
    {"Task", R"({"@type": "DmarcReport", "reportId": "b"})", std::nullopt},
    {"Task", R"({"@type": "TenantMaintenance", "tenantId": "b"})", std::nullopt},
    {"Task", R"({"@type": "DnsManagement", "domainId": "b"})", std::nullopt},
    {"Account", R"({"@type": "User", "name": "jo"})", std::nullopt},
    {"Domain", R"({"name": "example.org", "memberTenantId": "b"})", std::nullopt},
};

TEST(ObjectAccountTest, OwnerByKindAndVariant) {
  for (const auto& c : kOwnerCases) {
    EXPECT_EQ(read(c.kind, c.json).account_id(), c.account) << c.kind << " " << c.json;
  }
}

}  // namespace
}  // namespace v016::registry
