#include "mapping/tenants.h"

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"
#include "mapping/unique_keys.h"

namespace mapping {
namespace {

using platform::json::Json;

constexpr std::string_view kSchema = R"({
  "objects": {"x:Tenant": {"type": "object"}, "x:Domain": {"type": "object"}, "x:DnsServer": {"type": "object"},
              "x:Account": {"type": "object"}, "x:Account/Group": {"type": "view", "objectName": "x:Account"},
              "x:Note": {"type": "object"}, "x:DnsManagement": {"type": "object"}},
  "schemas": {
    "x:Tenant": {"type": "single", "schemaName": "x:Tenant"},
    "x:Domain": {"type": "single", "schemaName": "x:Domain"},
    "x:DnsServer": {"type": "single", "schemaName": "x:DnsServer"},
    "x:Account": {"type": "single", "schemaName": "x:Account"},
    "x:Note": {"type": "single", "schemaName": "x:Note"},
    "x:DnsManagement": {"type": "multiple", "variants": [{"name": "Manual"}, {"name": "Automatic", "schemaName": "x:Auto"}]}
  },
  "fields": {
    "x:Tenant": {"properties": {"name": {"type": {"type": "string"}}}},
    "x:Domain": {"properties": {"memberTenantId": {"type": {"type": "objectId", "objectName": "x:Tenant", "nullable": true}},
                                "groups": {"type": {"type": "set", "class": {"type": "objectId", "objectName": "x:Account/Group"}}},
                                "dns": {"type": {"type": "object", "objectName": "x:DnsManagement"}},
                                "owner": {"type": {"type": "objectId", "objectName": "x:Account"}}}},
    "x:DnsServer": {"properties": {"memberTenantId": {"type": {"type": "objectId", "objectName": "x:Tenant", "nullable": true}},
                                   "description": {"type": {"type": "string"}}}},
    "x:Account": {"properties": {"memberTenantId": {"type": {"type": "objectId", "objectName": "x:Tenant", "nullable": true}}}},
    "x:Note": {"properties": {"accountId": {"type": {"type": "objectId", "objectName": "x:Account"}},
                              "principal": {"type": {"type": "objectId", "objectName": "Principal"}}}},
    "x:Auto": {"properties": {"dnsServerId": {"type": {"type": "objectId", "objectName": "x:DnsServer"}}}}
  },
  "enums": {}
})";

ConvertedObject object_tenants(std::string kind, std::string id, Json value) {
  const auto parsed = parse_reference(id);
  return ConvertedObject{*parsed, kind, *parsed, kind, std::move(value)};
}

struct Run {
  Outcome outcome;
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& i : outcome.issues) out.push_back(issue_text(i));
    return out;
  }
  const Json& value(std::string_view kind, std::string_view id) const {
    for (const auto& o : outcome.objects) {
      if (o.target_kind == kind && o.target_id == *parse_reference(id)) return o.value;
    }
    static const Json kNone;
    ADD_FAILURE() << kind << "/" << id;
    return kNone;
  }
};

Run check(std::vector<ConvertedObject> objects, std::set<uint64_t> owners = {}) {
  auto schema = parse_compiled_schema("tenants.json", testing::gzipped(kSchema));
  EXPECT_TRUE(schema);
  ConvertContext context;
  context.target_schema = &*schema;
  context.owner_accounts = std::move(owners);
  Run run;
  run.outcome.objects = std::move(objects);
  check_tenants(context, run.outcome);
  return run;
}

TEST(Tenants, SharedDnsServerCopiedPerTenant) {
  const uint64_t first = shared_copy_id("x:DnsServer", 3, 19);  // "d" in tenant "t"
  const uint64_t second = shared_copy_id("x:DnsServer", 3, 20);  // "d" in tenant "u"
  ASSERT_NE(first, second);
  const auto run = check({object_tenants("x:Tenant", "t", {{"name", "T"}}), object_tenants("x:Tenant", "u", Json::object()),
                          object_tenants("x:DnsServer", "d", {{"description", "shared"}}),
                          object_tenants("x:Domain", "b", {{"memberTenantId", "t"}, {"dns", {{"@type", "Automatic"}, {"dnsServerId", "d"}}}}),
                          object_tenants("x:Domain", "c", {{"memberTenantId", "t"}, {"dns", {{"@type", "Automatic"}, {"dnsServerId", "d"}}}}),
                          object_tenants("x:Domain", "e", {{"memberTenantId", "u"}, {"dns", {{"@type", "Automatic"}, {"dnsServerId", "d"}}}}),
                          object_tenants("x:Domain", "f", {{"dns", {{"@type", "Automatic"}, {"dnsServerId", "d"}}}})});
  EXPECT_EQ(run.value("x:Domain", "b")["dns"]["dnsServerId"], number_text(first));
  EXPECT_EQ(run.value("x:Domain", "c")["dns"]["dnsServerId"], number_text(first));
  EXPECT_EQ(run.value("x:Domain", "e")["dns"]["dnsServerId"], number_text(second));
  EXPECT_EQ(run.value("x:Domain", "f")["dns"]["dnsServerId"], "d");  // no tenant: unchanged
  EXPECT_EQ(run.value("x:DnsServer", number_text(first)),
            (Json{{"description", "shared (T)"}, {"memberTenantId", "t"}}));
  EXPECT_EQ(run.value("x:DnsServer", number_text(second)),
            (Json{{"description", "shared (u)"}, {"memberTenantId", "u"}}));
  EXPECT_EQ(run.texts().front(), "info: x:Domain/b dns/dnsServerId: reference to x:DnsServer/d now points at its copy x:DnsServer/" +
                                     number_text(first) + " in the same tenant");
  EXPECT_EQ(first >> 62, 1u);
}

TEST(Tenants, RemovedReportedAndDroppedReferences) {
  const auto run = check(
      {object_tenants("x:Tenant", "t", Json::object()), object_tenants("x:Tenant", "u", Json::object()),
       object_tenants("x:Account", "a", {{"memberTenantId", "u"}}), object_tenants("x:Account", "g", {{"memberTenantId", "t"}}),
       // Set members: one not migrated, one in another tenant, one through a view; a
       // required reference to another tenant's account cannot be cleared.
       object_tenants("x:Domain", "b", {{"memberTenantId", "t"}, {"groups", {{"a", true}, {"zz", true}, {"g", true}}}, {"owner", "a"}}),
       // A union whose required reference is lost falls back to its bare variant.
       object_tenants("x:Domain", "c", {{"memberTenantId", "t"}, {"dns", {{"@type", "Automatic"}, {"dnsServerId", "zz"}}}}),
       object_tenants("x:DnsManagement", "m", {{"@type", "Automatic"}, {"dnsServerId", "zz"}}),
       object_tenants("x:Note", "n", {{"accountId", "a"}, {"principal", "zz"}}), object_tenants("x:Note", "o", {{"accountId", "zz"}})},
      {0});
  EXPECT_EQ(run.value("x:Domain", "b")["groups"], (Json{{"g", true}}));
  EXPECT_EQ(run.value("x:DnsManagement", "m"), (Json{{"@type", "Manual"}}));
  EXPECT_EQ(run.texts(),
            (std::vector<std::string>{
                "warning: x:Domain/b groups/a: reference to x:Account/a removed (it is not in the same tenant, which v1 requires)",
                "warning: x:Domain/b groups/zz: reference to x:Account/zz removed (target not migrated)",
                "error: x:Domain/b owner: references x:Account/a, which is in x:Tenant/u, while this object is in x:Tenant/t; v1 "
                "requires both in the same tenant, so give them the same tenant in v0.16 (or remove it from both) and run "
                "prepare again",
                "error: x:Domain/c dns/dnsServerId: references x:DnsServer/zz, which is not migrated, and cannot be cleared",
                "warning: x:DnsManagement/m dnsServerId: reference to x:DnsServer/zz removed (target not migrated)",
                "warning: x:Note/o: dropped (its owner x:Account/zz is not listed by the source)",
            }));
  ASSERT_EQ(run.outcome.dropped.size(), 1u);
  EXPECT_EQ(run.outcome.objects.size(), 8u);
}

TEST(Tenants, ReferenceResolution) {
  auto schema = parse_compiled_schema("tenants.json", testing::gzipped(kSchema));
  ASSERT_TRUE(schema);
  const MigratedObjects migrated = {{"x:Account", {{0, std::nullopt}, {UINT64_MAX, std::nullopt}}}};
  const std::set<std::string, std::less<>> scoped = {"x:Account"};
  SharedCopies copies;
  ReferenceWalk walk;
  walk.schema = &*schema;
  walk.migrated = &migrated;
  walk.tenant_scoped = &scoped;
  walk.shared_copies = &copies;
  const std::string largest = "p" + std::string(12, '3');
  EXPECT_FALSE(resolve_reference(walk, "x:Account/Group", largest));  // the view's object, the largest id
  EXPECT_FALSE(resolve_reference(walk, "x:Account", "a"));
  EXPECT_FALSE(resolve_reference(walk, "Principal", "zz"));  // not a settings kind
  for (const std::string& text : {std::string(), "q" + std::string(12, '3'), std::string(14, 'a'), std::string("A")}) {
    EXPECT_FALSE(resolve_reference(walk, "x:Account", text)) << text;
  }
  const auto missing = resolve_reference(walk, "x:Account/Group", "b");
  ASSERT_TRUE(missing);
  EXPECT_EQ(display(missing->target), "x:Account/b");
  EXPECT_EQ(missing->problem, ReferenceProblem::target_not_migrated);
  // Within a tenant, a tenant-scoped target without a tenant is a problem.
  walk.tenant = 7;
  const auto other = resolve_reference(walk, "x:Account", "a");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->problem, ReferenceProblem::target_without_tenant);
}

TEST(Tenants, SharedCopyIdBytes) {
  // FNV-1a 64 of "x:A", the id 1 and the tenant 2 (little-endian), bits 62
  // and 63 then set to 1 and 0.
  uint64_t h = 0xCBF29CE484222325ull;
  for (const uint8_t b : {uint8_t{'x'}, uint8_t{':'}, uint8_t{'A'}, uint8_t{1}, uint8_t{0}, uint8_t{0}, uint8_t{0},
                          uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{2}, uint8_t{0}, uint8_t{0}, uint8_t{0},
                          uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) {
    h = (h ^ b) * 0x100000001B3ull;
  }
  EXPECT_EQ(shared_copy_id("x:A", 1, 2), (h & 0x3FFFFFFFFFFFFFFFull) | 0x4000000000000000ull);
  EXPECT_EQ(shared_copy_id("x:AcmeProvider", 15, 19), 0x7f41a7c8f13d0ee8ull);
}

TEST(UniqueKeys, LabelsAndRanks) {
  EXPECT_EQ(unique_key_label("x:Account", Json{{"name", "a"}, {"domainId", "b"}}), R"(name "a", domainId "b")");
  EXPECT_EQ(unique_key_label("x:Account", Json{{"name", "a"}}), std::nullopt);
  EXPECT_EQ(unique_key_label("x:Zed", Json{{"name", "a"}}), std::nullopt);
  EXPECT_EQ(unique_key_label("x:DmarcExternalReport",
                             Json{{"report", {{"orgName", "o"}, {"policyDomain", "p"}, {"reportId", 1}, {"dateRangeEnd", 2}}}}),
            R"(report/orgName "o", report/policyDomain "p", report/reportId 1, report/dateRangeEnd 2)");
  EXPECT_EQ(unique_key_label("x:DmarcExternalReport", Json{{"report", "x"}}), std::nullopt);
  EXPECT_EQ(level_rank("trace"), 5);
  EXPECT_EQ(level_rank("warn"), 2);
  EXPECT_EQ(level_rank("loud"), 0);
  EXPECT_EQ(event_level_label({}, ObjectId::numeric(1), "x:EventTracingLevel"), "event null at level info");
}

TEST(UniqueKeys, DmarcReportsAndLostKeys) {
  Outcome outcome;
  const auto report = [](std::string id, Json value) {
    return ConvertedObject{*parse_reference(id), "x:DmarcExternalReport", *parse_reference(id), "x:DmarcExternalReport",
                           std::move(value)};
  };
  const Json key = {{"report", {{"orgName", "o"}, {"policyDomain", "p"}, {"reportId", "r"}, {"dateRangeEnd", 1}}}};
  outcome.objects = {report("b", key), report("c", key), report("d", Json::object()),
                     ConvertedObject{ObjectId::numeric(5), "x:SpamTag", ObjectId::numeric(5), "x:SpamTag", {{"tag", "T"}}}};
  // A key property dropped by the conversion counts as missing.
  push_issue(outcome.issues, ObjectRef{ObjectId::numeric(5), "x:SpamTag"}, "tag",
             issue::Dropped{DropReason::Kind::invalid_value, std::nullopt});
  apply_unique_keys(outcome, {});
  ASSERT_EQ(outcome.objects.size(), 2u);
  EXPECT_EQ(outcome.objects[0].source_id, *parse_reference("b"));
  EXPECT_EQ(outcome.objects[1].source_id, *parse_reference("d"));
  ASSERT_EQ(outcome.issues.size(), 3u);
  EXPECT_EQ(issue_text(outcome.issues[1]),
            "warning: x:DmarcExternalReport/c: dropped (x:DmarcExternalReport/b has the same unique key report/orgName "
            "\"o\", report/policyDomain \"p\", report/reportId \"r\", report/dateRangeEnd 1 in the target version and is kept)");
  EXPECT_EQ(issue_text(outcome.issues[2]),
            "warning: x:SpamTag/f: dropped (its unique key is absent or has no equivalent in the target version)");
}

}  // namespace
}  // namespace mapping
