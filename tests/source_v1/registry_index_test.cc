// The index probe of the v1 source over a SQLite store written through the
// registry: external reports whose index entries are all stored, one whose
// entry was removed, and objects the probe passes over.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/json/json.h"
#include "source_v1/source_v1.h"
#include "source_v1/v1_store.h"
#include "support/v1_forwarding_backend.h"
#include "v1/registry/object.h"
#include "v1/store/backend.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/registry.h"
#include "v1/types/id.h"

namespace source_v1 {
namespace {

using platform::json::Json;

// Passes every call to the SQLite back end, counts the existence tests and
// fails the one numbered `fail_at` (from 1).
class ProbeCountingBackend final : public support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  v1::store::Result<bool> exists(uint8_t s, v1::store::ByteView k) override {
    if (++exists_calls == fail_at) return std::unexpected(v1::store::Error(v1::trc::StoreEvent::DataCorruption));
    return ForwardingBackend::exists(s, k);
  }
  std::atomic<int> exists_calls{0};
  int fail_at = 0;
};

class RegistryIndexProbeTest : public test_support::V1Store {
 protected:
  void SetUp() override {
    V1Store::SetUp();
    write_probe_object("Tenant", 1, Json{{"name", "acme"}, {"logo", "l"}});
  }

  static Json report_body(std::string_view kind) {
    Json report = kind == "TlsExternalReport"
                      ? Json{{"organizationName", "o"}, {"contactInfo", "c"}, {"reportId", "r"}}
                      : kind == "DmarcExternalReport"
                            ? Json{{"orgName", "o"}, {"email", "e@example.org"}, {"reportId", "r"},
                                   {"policyDomain", "example.org"}}
                            : Json::object();
    return Json{{"report", report}, {"from", "a@example.org"}, {"subject", "report"},
                {"to", Json{{"b@example.org", true}}}, {"memberTenantId", v1::types::Id::to_base32(1)}};
  }

  void write_probe_object(std::string_view kind_name, uint64_t id, const Json& body) {
    const auto kind = v1::registry::ObjectType::parse(kind_name);
    ASSERT_TRUE(kind) << kind_name;
    auto object = v1::registry::json::deserialize_object(*kind, body);
    ASSERT_TRUE(object) << kind_name << ": " << object.error().text();
    const v1::store::Registry registry(store_, v1::store::Registry::Settings{});
    auto written = registry.write(v1::store::registry::InsertOp{id, &*object});
    ASSERT_TRUE(written) << written.error().to_string();
    ASSERT_TRUE(written->is_success()) << kind_name << ": " << written->to_string();
  }

  // Removes every index entry of the stored object (kind, id).
  void remove_index_entries(std::string_view kind_name, uint64_t id, const Json& body) {
    const auto kind = v1::registry::ObjectType::parse(kind_name);
    ASSERT_TRUE(kind);
    auto object = v1::registry::json::deserialize_object(*kind, body);
    ASSERT_TRUE(object);
    v1::registry::IndexKeySet entries;
    object->index_keys(entries);
    ASSERT_FALSE(entries.empty()) << kind_name;
    v1::store::WriteBatch batch;
    for (const auto& entry : entries) batch.clear(v1::store::registry::entry_class(kind->id(), id, entry));
    commit(batch);
  }

  std::vector<model::RegistryObject> listed_objects() {
    auto listed = SourceV1(store_).registry_objects(100);
    EXPECT_TRUE(listed) << listed.error().to_string();
    return listed ? *listed : std::vector<model::RegistryObject>{};
  }

  model::Result<std::vector<model::RegistryRef>> probe(const std::vector<model::RegistryObject>& objects) {
    SourceV1 source(store_);
    return source.unindexed_registry_objects(objects);
  }
};

TEST_F(RegistryIndexProbeTest, ReportsWithEveryEntryStoredAreFine) {
  for (const char* kind : {"TlsExternalReport", "DmarcExternalReport", "ArfExternalReport"}) {
    write_probe_object(kind, 5, report_body(kind));
  }
  const auto objects = listed_objects();
  ASSERT_EQ(objects.size(), 4u);
  auto found = probe(objects);
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_TRUE(found->empty());
}

TEST_F(RegistryIndexProbeTest, AReportWithoutItsEntriesIsNamedOnceOtherKindsAreNotProbed) {
  write_probe_object("TlsExternalReport", 5, report_body("TlsExternalReport"));
  write_probe_object("TlsExternalReport", 6, report_body("TlsExternalReport"));
  write_probe_object("DmarcExternalReport", 7, report_body("DmarcExternalReport"));
  remove_index_entries("TlsExternalReport", 6, report_body("TlsExternalReport"));
  remove_index_entries("DmarcExternalReport", 7, report_body("DmarcExternalReport"));
  // A Domain without its index entries is not a kind the server reaches
  // only through them.
  write_probe_object("Domain", 8, Json{{"name", "example.org"}});
  remove_index_entries("Domain", 8, Json{{"name", "example.org"}});

  auto found = probe(listed_objects());
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(*found, (std::vector<model::RegistryRef>{{"x:DmarcExternalReport", 7}, {"x:TlsExternalReport", 6}}));
}

TEST_F(RegistryIndexProbeTest, ObjectsThatDoNotReadArePassedOver) {
  const Json report = report_body("TlsExternalReport");
  write_probe_object("TlsExternalReport", 6, report);
  remove_index_entries("TlsExternalReport", 6, report);
  const std::vector<model::RegistryObject> objects = {
      {"x:TlsExternalReport", std::nullopt, report},                 // no id
      {"x:NoSuchKind", 6, report},                                   // no kind
      {"x:TlsExternalReport", 6, Json{{"from", Json::array()}}},     // value of another shape
      {"TlsExternalReport", 6, report},                              // read without the prefix
  };
  auto found = probe(objects);
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(*found, (std::vector<model::RegistryRef>{{"TlsExternalReport", 6}}));

  // Any other source reads nothing and finds nothing.
  struct NoProbeSource : model::Source {
    model::Result<void> blob_store() override { return {}; }
    model::Result<std::vector<model::RegistryObject>> registry_objects(uint64_t) override { return {}; }
    model::Result<std::vector<model::AccountEntry>> accounts() override { return {}; }
    model::Result<std::vector<model::LogRow>> read_log(uint32_t, model::LogKind, uint64_t, uint64_t,
                                                       uint32_t) override {
      return {};
    }
    model::Result<model::ScanPage> scan_records(uint32_t, model::Collection, std::optional<std::vector<uint8_t>>,
                                                uint32_t) override {
      return {};
    }
    model::Result<model::ReadObjects> read_objects(uint32_t, model::Collection,
                                                   const std::vector<uint32_t>&) override {
      return {};
    }
    model::Result<std::optional<model::Bytes>> read_blob(const model::BlobHash&) override { return std::nullopt; }
    model::Result<model::AccountCounters> account_counters(uint32_t) override { return {}; }
  } other;
  auto none = other.unindexed_registry_objects(objects);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // A source without stored quota counters answers none, so no quota check follows.
  auto quota = other.quota_usage(1);
  ASSERT_TRUE(quota);
  EXPECT_FALSE(quota->has_value());
}

TEST_F(RegistryIndexProbeTest, StoreReadsAndStoreErrors) {
  for (uint64_t id = 5; id <= 7; ++id) write_probe_object("TlsExternalReport", id, report_body("TlsExternalReport"));
  remove_index_entries("TlsExternalReport", 5, report_body("TlsExternalReport"));
  remove_index_entries("TlsExternalReport", 6, report_body("TlsExternalReport"));
  write_probe_object("Domain", 8, Json{{"name", "example.org"}});
  const auto objects = listed_objects();
  auto counting = std::make_shared<ProbeCountingBackend>(store_.backend());
  SourceV1 source{v1::store::Store(counting)};

  // No external report among the objects: nothing is read.
  std::vector<model::RegistryObject> others;
  for (const auto& o : objects)
    if (o.kind != "x:TlsExternalReport") others.push_back(o);
  ASSERT_EQ(others.size(), 2u);
  auto none = source.unindexed_registry_objects(others);
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(counting->exists_calls.load(), 0);

  // One entry each: three tests, and the two missing ones are found.
  auto found = source.unindexed_registry_objects(objects);
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(*found, (std::vector<model::RegistryRef>{{"x:TlsExternalReport", 5}, {"x:TlsExternalReport", 6}}));
  EXPECT_EQ(counting->exists_calls.load(), 3);

  // A store error on the third object ends the call; the first two keys
  // found are not answered.
  counting->exists_calls = 0;
  counting->fail_at = 3;
  auto failed = source.unindexed_registry_objects(objects);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error_class(), model::ErrorClass::Account);
}

}  // namespace
}  // namespace source_v1
