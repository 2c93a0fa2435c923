#include <fmt/format.h>
#include <gtest/gtest.h>

#include "migrate/orchestrator/fakes.h"
#include "migrate/orchestrator/verify/settings.h"
#include "migrate/orchestrator/verify/verify_fakes.h"
#include "platform/json/json.h"

namespace {

using namespace migrate::orchestrator;
using namespace migrate::orchestrator::verify;
using platform::json::Json;
using test_support::VerifyFakeSource;

// Settings rules that convert every object unchanged, drop the kinds named
// in `dropped`, refuse values holding "invalid", and read the blob of an
// ArchivedItem from its member "b" (all 32 bytes equal to it).
struct SettingsRig {
  VerifyFakeSource source;
  VerifyFakeSource target;
  VerifyShared shared;
  SettingsRules rules;
  SettingsInputs inputs;
  std::set<std::string> dropped;

  SettingsRig() {
    shared.settings.retry = tw::testing::test_settings().retry;
    shared.settings.run = tw::testing::test_settings();
    shared.source = &source;
    shared.target = &target;
    rules.convert = [this](const std::vector<model::RegistryObject>& objects, model::CategorySet) {
      ConvertedSettings out;
      for (const auto& o : objects) {
        if (dropped.contains(o.kind)) {
          out.dropped.push_back({o.kind, o.id});
        } else {
          out.converted.push_back({{o.kind, o.id}, o.body});
        }
      }
      return std::expected<ConvertedSettings, std::string>(std::move(out));
    };
    rules.canonicalize = [](const ObjectKey&, const Json& value) -> std::expected<Json, std::string> {
      if (platform::json::find(value, "invalid") != nullptr) return std::unexpected(std::string("no such field"));
      return value;
    };
    rules.blob_reference = [](const model::RegistryObject& o) -> std::optional<model::BlobHash> {
      const Json* b = platform::json::find(o.body, "b");
      if (o.kind != "ArchivedItem" || b == nullptr) return std::nullopt;
      model::BlobHash h{};
      h.fill(b->get<uint8_t>());
      return h;
    };
  }

  void both(std::string kind, std::optional<uint64_t> id, Json body) {
    source.registry.push_back({kind, id, body});
    target.registry.push_back({std::move(kind), id, std::move(body)});
  }

  std::expected<SettingsFindings, RunError> run() { return verify_settings(shared, rules, inputs); }
};

// 64 hexadecimal digits of a hash whose 32 bytes all equal `b`.
std::string repeated_hex(uint8_t b) {
  std::string out;
  for (int i = 0; i < 32; ++i) out += fmt::format("{:02x}", b);
  return out;
}

model::BlobHash repeated_hash(uint8_t b) {
  model::BlobHash h{};
  h.fill(b);
  return h;
}

std::vector<std::string> finding_messages(const SettingsFindings& f) {
  std::vector<std::string> out;
  for (const auto& item : f.items) out.push_back(item.message);
  return out;
}

TEST(VerifySettings, ComparisonCases) {
  struct Case {
    const char* name;
    std::function<void(SettingsRig&)> setup;
    std::vector<std::string> messages;
    uint64_t unexplained;
  };
  const std::string missing = "the converted source object is missing in the target";
  const std::string differs = "the target object differs from the converted source object";
  const Case cases[] = {
      {"equal settings", [](SettingsRig&) {}, {}, 0},
      {"missing domain",
       [](SettingsRig& r) { r.source.registry.push_back({"Domain", 4, Json{{"name", "example.org"}}}); },
       {missing}, 1},
      {"missing domain explained by an earlier row",
       [](SettingsRig& r) {
         r.source.registry.push_back({"Domain", 4, Json{{"name", "example.org"}}});
         r.inputs.explained_missing.insert({"Domain", 4});
       },
       {missing}, 0},
      {"1 against 1.0",
       [](SettingsRig& r) {
         r.source.registry.push_back({"Limits", std::nullopt, Json{{"n", 1}}});
         r.target.registry.push_back({"Limits", std::nullopt, Json{{"n", 1.0}}});
       },
       {differs}, 1},
      {"file-backed certificate deleted by the server",
       [](SettingsRig& r) {
         r.source.registry.push_back({"Certificate", 2, Json{{"certificate", {{"@type", "File"}}}}});
       },
       {missing + "; Tarnwick deletes expired file-backed certificates when it starts"}, 0},
      {"certificate held as a value",
       [](SettingsRig& r) {
         r.source.registry.push_back({"Certificate", 2, Json{{"certificate", {{"@type", "Value"}}}}});
       },
       {missing}, 1},
      {"stored in the fallback form",
       [](SettingsRig& r) {
         r.source.registry.push_back({"Tls", 1, Json{{"v", 2}}});
         r.target.registry.push_back({"Tls", 1, Json{{"v", 1}}});
         r.inputs.fallback_keys.insert({"Tls", 1});
         auto convert = r.rules.convert;
         r.rules.convert = [convert](const auto& objects, model::CategorySet c) {
           auto out = convert(objects, c);
           out->fallback_forms.push_back({{"Tls", 1}, Json{{"v", 1}}});
           return out;
         };
       },
       {}, 0},
      {"dropped objects left in the target",
       [](SettingsRig& r) {
         r.dropped = {"AllowedIp", "Domain"};
         r.both("AllowedIp", 1, Json{{"ip", "10.0.0.1"}});
         r.both("Domain", 5, Json{{"name", "old.example"}});
       },
       {"the object was dropped by the conversion but exists in the target"}, 1},
      {"converted object without a canonical form",
       [](SettingsRig& r) { r.both("Domain", 6, Json{{"invalid", true}}); },
       {"the converted source object is not a valid v1 object: no such field"}, 1},
      {"leftovers of known names only",
       [](SettingsRig& r) {
         r.both("Domain", 1, Json{{"name", "a"}});
         r.target.registry.push_back({"Domain", 2, Json{{"name", "b"}}});
         r.target.registry.push_back({"Unknown", 3, Json{{"name", "c"}}});
       },
       {"the target holds an object that is not in the source"}, 1},
  };
  for (const auto& c : cases) {
    SettingsRig rig;
    rig.both("SystemSettings", std::nullopt, Json{{"hostname", "mx"}});
    c.setup(rig);
    auto found = rig.run();
    ASSERT_TRUE(found.has_value()) << c.name << ": " << found.error().to_string();
    EXPECT_EQ(finding_messages(*found), c.messages) << c.name;
    EXPECT_EQ(found->unexplained, c.unexplained) << c.name;
  }
}

TEST(VerifySettings, ItemsNameTheObjectAndComeInOrder) {
  SettingsRig rig;
  rig.target.registry.push_back({"Domain", 9, Json{{"name", "z"}}});
  rig.source.registry.push_back({"Domain", 3, Json{{"name", "y"}}});
  rig.both("Account", 1, Json{{"invalid", 1}});
  rig.inputs.object_names = {"Domain"};
  rig.target.unindexed = [](std::span<const model::RegistryObject> chunk) {
    std::vector<model::RegistryRef> out;
    for (const auto& o : chunk)
      if (o.id == 9u) out.push_back({o.kind, o.id});
    return model::Result<std::vector<model::RegistryRef>>(out);
  };
  auto found = rig.run();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(finding_messages(*found),
            (std::vector<std::string>{
                "the target stores the object but v1 cannot list or find it: its index entries are missing",
                "the converted source object is not a valid v1 object: no such field",
                "the converted source object is missing in the target",
                "the target holds an object that is not in the source"}));
  EXPECT_EQ(found->items[2].object, model::ReportObject::named("Domain", 3));
  EXPECT_EQ(found->items[3].severity, model::Severity::Verify);
}

// The index probe goes over the target list in chunks of the page size; a
// failed attempt probes its whole chunk again, an error that is not retried
// ends the verification, and an empty target list is never probed.
TEST(VerifySettings, IndexProbeGoesInChunksOfThePageSize) {
  struct Probe {
    std::vector<std::size_t> chunk_sizes;
    std::optional<std::size_t> fail_call;
    model::ErrorClass fail_class = model::ErrorClass::Transient;
  };
  auto rig_with = [](SettingsRig& rig, Probe& probe, std::size_t objects) {
    rig.shared.settings.run.batch_ops = 2;
    for (uint64_t id = 1; id <= objects; ++id) rig.both("TlsExternalReport", id, Json{{"n", id}});
    rig.target.unindexed = [&probe](std::span<const model::RegistryObject> chunk) -> model::Result<std::vector<model::RegistryRef>> {
      probe.chunk_sizes.push_back(chunk.size());
      if (probe.fail_call == probe.chunk_sizes.size()) return std::unexpected(model::Error(probe.fail_class, "probe"));
      std::vector<model::RegistryRef> out;
      for (const auto& o : chunk)
        if (o.id == 3u) out.push_back({o.kind, o.id});
      return out;
    };
  };

  SettingsRig retried;
  Probe retried_probe{{}, 2};
  rig_with(retried, retried_probe, 5);
  auto found = retried.run();
  ASSERT_TRUE(found.has_value()) << found.error().to_string();
  EXPECT_EQ(retried_probe.chunk_sizes, (std::vector<std::size_t>{2, 2, 2, 1}));
  EXPECT_EQ(finding_messages(*found),
            (std::vector<std::string>{
                "the target stores the object but v1 cannot list or find it: its index entries are missing"}));
  EXPECT_EQ(found->items[0].object, model::ReportObject::named("TlsExternalReport", 3));
  EXPECT_EQ(found->unexplained, 1u);

  SettingsRig ended;
  Probe ended_probe{{}, 1, model::ErrorClass::Fatal};
  rig_with(ended, ended_probe, 3);
  auto failed = ended.run();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().to_string(), "fatal error: probe");

  SettingsRig empty;
  Probe empty_probe;
  rig_with(empty, empty_probe, 0);
  ASSERT_TRUE(empty.run().has_value());
  EXPECT_TRUE(empty_probe.chunk_sizes.empty());
}

TEST(VerifySettings, ConversionFailureIsAPreflightError) {
  SettingsRig rig;
  rig.rules.convert = [](const auto&, model::CategorySet) {
    return std::expected<ConvertedSettings, std::string>(std::unexpected(std::string("bad answers")));
  };
  auto found = rig.run();
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(found.error().to_string(), "preflight check failed: bad answers");
}

TEST(VerifySettings, BlobReferences) {
  SettingsRig rig;
  rig.shared.settings.run.batch_ops = 2;
  rig.both("ArchivedItem", 1, Json{{"b", 1}});
  rig.both("ArchivedItem", 2, Json{{"b", 2}});
  rig.both("ArchivedItem", 3, Json{{"b", 3}});
  rig.target.blobs[repeated_hash(1)] = {1};
  rig.target.blobs[repeated_hash(3)] = {3};
  auto found = rig.run();
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->items.size(), 1u);
  EXPECT_EQ(found->items[0].message, "blob " + repeated_hex(2) + " referenced by the object is missing in the target");
  EXPECT_EQ(found->items[0].object, model::ReportObject::named("ArchivedItem", 2));
  EXPECT_EQ(rig.shared.registry_blobs.load(), 3u);
  EXPECT_EQ(rig.shared.registry_blobs_checked.load(), 3u);
}

TEST(VerifySettings, FailedBlobLookupsEndTheVerificationPastTheAllowance) {
  SettingsRig rig;
  for (uint64_t id = 1; id <= 101; ++id) rig.both("ArchivedItem", id, Json{{"b", 7}});
  const model::Error busy(model::ErrorClass::Transient, "busy");
  rig.shared.settings.retry.max_attempts = 1;
  rig.target.blob_answers.assign(101, std::unexpected(busy));
  auto failed = rig.run();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().to_string(), "transient error: busy");

  SettingsRig hundred;
  for (uint64_t id = 1; id <= 100; ++id) hundred.both("ArchivedItem", id, Json{{"b", 7}});
  hundred.shared.settings.retry.max_attempts = 1;
  hundred.target.blob_answers.assign(100, std::unexpected(busy));
  auto found = hundred.run();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->items.size(), 100u);
  EXPECT_EQ(found->unexplained, 100u);
  EXPECT_TRUE(found->items[0].message.ends_with("referenced by the object could not be verified: busy"));

  SettingsRig fatal;
  for (uint64_t id = 1; id <= 3; ++id) fatal.both("ArchivedItem", id, Json{{"b", 7}});
  fatal.target.blob_answers = {std::vector<bool>{false}, std::unexpected(model::Error::fatal("gone"))};
  auto ended = fatal.run();
  ASSERT_FALSE(ended.has_value());
  EXPECT_EQ(ended.error().to_string(), "fatal error: gone");
  EXPECT_EQ(fatal.shared.registry_blobs_checked.load(), 0u);

  SettingsRig silent;
  silent.both("ArchivedItem", 1, Json{{"b", 7}});
  silent.target.blob_answers.push_back(std::vector<bool>{});
  auto unanswered = silent.run();
  ASSERT_FALSE(unanswered.has_value());
  EXPECT_EQ(unanswered.error().to_string(), "account error: no existence answer for blob " + repeated_hex(7));
}

}  // namespace
