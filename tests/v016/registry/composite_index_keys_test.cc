// Index keys of domains, system settings and tasks: a domain's unique name
// and aliases apart from each other, its words and references (the chosen
// management variants only); the settings' references; one reference per
// task variant that names an object.
#include <gtest/gtest.h>

#include <optional>

#include "kind_test_util.h"
#include "v016/registry/index_key.h"

namespace v016::registry {
namespace {

using testing::read;

IndexKeys keys_of_composite(const Object& o) {
  IndexKeys keys;
  o.index_keys(keys);
  return keys;
}

IndexKey composite_word(const char* w) { return IndexKey::index(Property(2), IndexValue::text(w)); }

IndexKey composite_ref(const char* kind, std::uint64_t id) { return IndexKey::reference(*ObjectType::parse(kind), id); }

TEST(CompositeIndexKeysTest, DomainNamesWordsAndReferences) {
  auto o = read("Domain", R"({"name": "example.org", "aliases": {"example.org": true, "mail.test": true},
      "description": "Main site", "certificateManagement": {"@type": "Automatic", "acmeProviderId": "b"},
      "dnsManagement": {"@type": "Automatic", "dnsServerId": "c"}, "memberTenantId": "d", "directoryId": "e"})");
  const IndexKeys want = {
      IndexKey::unique(Property(25), IndexValue::text("example.org")),
      IndexKey::unique(Property(339), IndexValue::text("example.org")),
      IndexKey::unique(Property(339), IndexValue::text("mail.test")),
      composite_word("example"), composite_word("org"), composite_word("mail"), composite_word("test"),
      composite_word("main"), composite_word("site"),
      composite_ref("AcmeProvider", 1), composite_ref("DnsServer", 2), composite_ref("Tenant", 3),
      IndexKey::index(Property(19), IndexValue::integer(3)), composite_ref("Directory", 4),
  };
  EXPECT_EQ(keys_of_composite(o), want);
  EXPECT_EQ(o.tenant_id(), 3u);
  // Manual management names nothing; absent optional fields add nothing.
  EXPECT_EQ(keys_of_composite(read("Domain", R"({"name": "ab"})")),
            (IndexKeys{IndexKey::unique(Property(25), IndexValue::text("ab")), composite_word("ab")}));
}

TEST(CompositeIndexKeysTest, SystemSettingsReferences) {
  EXPECT_EQ(keys_of_composite(read("SystemSettings", R"({"defaultDomainId": "b", "defaultCertificateId": "c"})")),
            (IndexKeys{composite_ref("Domain", 1), composite_ref("Certificate", 2)}));
  EXPECT_EQ(keys_of_composite(read("SystemSettings", R"({"defaultDomainId": "b"})")),
            (IndexKeys{composite_ref("Domain", 1)}));
}

struct TaskKeyCase {
  const char* json;
  IndexKeys keys;
};

TEST(CompositeIndexKeysTest, TaskReferencesByVariant) {
  const TaskKeyCase cases[] = {
      {R"({"@type": "IndexDocument", "accountId": "b", "documentId": "c"})", {composite_ref("Account", 1)}},
      {R"({"@type": "CalendarItipMessage", "accountId": "b"})", {composite_ref("Account", 1)}},
      {R"({"@type": "AccountMaintenance", "accountId": "b"})", {composite_ref("Account", 1)}},
      {R"({"@type": "DestroyAccount", "accountId": "b", "accountDomainId": "c"})",
       {composite_ref("Account", 1), composite_ref("Domain", 2)}},
      {R"({"@type": "DkimManagement", "domainId": "c"})", {composite_ref("Domain", 2)}},
      {R"({"@type": "DnsManagement", "domainId": "c"})", {composite_ref("Domain", 2)}},
      {R"({"@type": "TenantMaintenance", "tenantId": "d"})", {composite_ref("Tenant", 3)}},
      {R"({"@type": "DmarcReport", "reportId": "e"})", {composite_ref("DmarcInternalReport", 4)}},
      {R"({"@type": "TlsReport", "reportId": "e"})", {composite_ref("TlsInternalReport", 4)}},
      {R"({"@type": "IndexTrace", "traceId": "f"})", {composite_ref("Trace", 5)}},
      {R"({"@type": "StoreMaintenance"})", {}},
      {R"({"@type": "SpamFilterMaintenance"})", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of_composite(read("Task", c.json)), c.keys) << c.json;
}

}  // namespace
}  // namespace v016::registry
