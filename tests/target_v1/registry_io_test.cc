// Registry writes of the v1 target on SQLite: objects written with their id
// or as singletons and read back, refusals as report items, and the id
// counters raised above the written ids.
#include "target_v1/registry_io.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/json/json.h"
#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/target_v1.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/public_key.h"
#include "v1/store/registry/keys.h"

namespace target_v1::registry_io {
namespace {

using tw::testing::TempDir;

constexpr uint16_t kDomainKind = 37;

platform::json::Json registry_json(std::string_view text) {
  auto parsed = platform::json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : platform::json::Json{};
}

int64_t id_counter_of(const v1::store::Store& store, uint16_t kind) {
  auto read = store.get_counter(v1::store::ValueKey{0, 0, 0, v1::store::registry::id_counter_class(kind)});
  EXPECT_TRUE(read);
  return read ? *read : -1;
}

std::shared_ptr<TargetV1> open_registry_target(const std::filesystem::path& path) {
  auto target = TargetV1::open(test_support::sqlite_definition(path), std::nullopt);
  EXPECT_TRUE(target) << target.error().to_string();
  return target ? *target : nullptr;
}

TEST(RegistryIdCounter, RaisedToTheWantedValueAndNeverLowered) {
  struct Case {
    uint64_t wanted;
    int64_t after;
  };
  const Case cases[] = {
      {7, 10},
      {12, 12},
      {std::numeric_limits<uint64_t>::max(), std::numeric_limits<int64_t>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    TempDir dir;
    const auto store = test_support::store_with_tables(dir / "target.db");
    v1::store::WriteBatch start;
    v1::common::storage::add(start, v1::store::registry::id_counter_class(kDomainKind), 10);
    ASSERT_TRUE(store.commit(start));

    v1::store::WriteBatch batch;
    auto read = read_id_counter(store, batch, kDomainKind, c.wanted);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, 10);
    ASSERT_TRUE(commit(store, batch));
    EXPECT_EQ(id_counter_of(store, kDomainKind), c.after);
  }
}

TEST(RegistryWrite, EmptyListWritesNothing) {
  TempDir dir;
  auto target = open_registry_target(dir / "target.db");
  ASSERT_TRUE(target);
  auto issues = target->write_registry({});
  ASSERT_TRUE(issues) << issues.error().to_string();
  EXPECT_TRUE(issues->empty());
  v1::store::WriteBatch empty;
  EXPECT_TRUE(commit(target->store(), empty));
}

TEST(RegistryWrite, ObjectsAreWrittenReadBackAndCountersRaised) {
  TempDir dir;
  auto target = open_registry_target(dir / "target.db");
  ASSERT_TRUE(target);
  const std::vector<model::RegistryObject> objects = {
      {"x:Domain", 50, registry_json(R"({"name": "example.org"})")},
      {"Domain", 41, registry_json(R"({"name": "example.net"})")},
      {"Imap", std::nullopt, registry_json(R"({"minUidBatchSize": 200})")},
  };
  auto issues = target->write_registry(objects);
  ASSERT_TRUE(issues) << issues.error().to_string();
  EXPECT_TRUE(issues->empty()) << (*issues)[0].message;
  EXPECT_EQ(id_counter_of(target->store(), kDomainKind), 50);

  auto read = target->read_registry({{"Domain", 50}, {"Domain", 41}, {"Imap", std::nullopt}});
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 3u);
  ASSERT_TRUE((*read)[0] && (*read)[1] && (*read)[2]);
  EXPECT_EQ((*read)[0]->at("name"), platform::json::Json("example.org"));
  EXPECT_EQ((*read)[1]->at("name"), platform::json::Json("example.net"));
  EXPECT_EQ((*read)[2]->at("minUidBatchSize"), platform::json::Json(200));

  // A second write of an object replaces it; the counter stays.
  auto again = target->write_registry({{"Domain", 50, registry_json(R"({"name": "example.com"})")}});
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->empty());
  auto reread = target->read_registry({{"Domain", 50}});
  ASSERT_TRUE(reread && (*reread)[0]);
  EXPECT_EQ((*reread)[0]->at("name"), platform::json::Json("example.com"));
  EXPECT_EQ(id_counter_of(target->store(), kDomainKind), 50);
}

TEST(RegistryWrite, RefusedObjectsBecomeReportItemsAndTheOthersAreWritten) {
  TempDir dir;
  auto target = open_registry_target(dir / "target.db");
  ASSERT_TRUE(target);
  struct Expected {
    std::string prefix;
    uint8_t disposition;
  };
  const std::vector<model::RegistryObject> objects = {
      {"Nonsense", 1, registry_json("{}")},
      {"Domain", 2, registry_json(R"({"name": 5})")},
      {"Domain", 3, registry_json(R"({"name": "example.org"})")},
      {"Domain", 4, registry_json(R"({"name": "example.org"})")},
      {"ArchivedItem", 5, registry_json("{}")},
      {"Imap", std::nullopt, registry_json(R"({"minUidBatchSize": 501})")},
  };
  const std::vector<Expected> expected = {
      {"unknown v1 registry object Nonsense", kRefused},
      {"invalid v1 object: ", kInvalidObject},
      {"rejected by v1: Primary key conflict on property ", kRetryAfterDeletes},
      {"writing v1 ArchivedItem objects with their id is not yet available", kRefused},
      {"rejected by v1: Validation error: ", kInvalidObject},
  };
  auto issues = target->write_registry(objects);
  ASSERT_TRUE(issues) << issues.error().to_string();
  ASSERT_EQ(issues->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& item = (*issues)[i];
    EXPECT_EQ(item.message.rfind(expected[i].prefix, 0), 0u) << item.message;
    EXPECT_EQ(item.disposition, expected[i].disposition) << item.message;
    EXPECT_EQ(item.category, model::ReportCategory::Failed);
    EXPECT_EQ(item.severity, model::Severity::Error);
  }
  EXPECT_EQ((*issues)[2].object, model::ReportObject::named("Domain", 4));
  auto read = target->read_registry({{"Domain", 3}, {"Domain", 4}});
  ASSERT_TRUE(read);
  EXPECT_TRUE((*read)[0]);
  EXPECT_FALSE((*read)[1]);
  EXPECT_EQ(id_counter_of(target->store(), kDomainKind), 3);
}

TEST(RegistryWrite, UnusablePublicKeyIsWrittenWithAWarning) {
  TempDir dir;
  auto target = open_registry_target(dir / "target.db");
  ASSERT_TRUE(target);
  v1::registry::schema::PublicKey key{};
  key.accountId = 4;
  key.key = "not a key";
  key.description = "old";
  auto issues = target->write_registry({{"PublicKey", 9, v1::registry::Object::from(key).serialize()}});
  ASSERT_TRUE(issues) << issues.error().to_string();
  ASSERT_EQ(issues->size(), 2u);
  // The key is checked before the write, which goes ahead (and is refused
  // here only because account 4 does not exist).
  EXPECT_EQ((*issues)[1].message, "rejected by v1: Invalid foreign key: Account with id e");
  EXPECT_EQ((*issues)[1].disposition, kInvalidObject);
  const auto& item = (*issues)[0];
  EXPECT_EQ(item.message,
            "v1 cannot encrypt with this public key (The OpenPGP key data is malformed.); accounts that use it for "
            "encryption at rest store new messages unencrypted until a supported key is set");
  EXPECT_EQ(item.category, model::ReportCategory::Skipped);
  EXPECT_EQ(item.severity, model::Severity::Warning);
  EXPECT_EQ(item.disposition, kRefused);
}

TEST(RegistryIdCounters, RaisedPerKindToTheLargestValueNamedAndNeverLowered) {
  TempDir dir;
  auto target = open_registry_target(dir / "target.db");
  ASSERT_TRUE(target);
  constexpr uint16_t kAccountKind = 0;
  constexpr uint16_t kTenantKind = 111;
  v1::store::WriteBatch start;
  v1::common::storage::add(start, v1::store::registry::id_counter_class(kDomainKind), 10);
  v1::common::storage::add(start, v1::store::registry::id_counter_class(kAccountKind), 30);
  ASSERT_TRUE(target->store().commit(start));

  auto raised = target->raise_registry_id_counters({{"x:Domain", 12},
                                                    {"Domain", 11},
                                                    {"x:Account", 5},
                                                    {"Tenant", std::numeric_limits<uint64_t>::max()}});
  ASSERT_TRUE(raised) << raised.error().to_string();
  EXPECT_EQ(id_counter_of(target->store(), kDomainKind), 12);
  EXPECT_EQ(id_counter_of(target->store(), kAccountKind), 30);
  EXPECT_EQ(id_counter_of(target->store(), kTenantKind), std::numeric_limits<int64_t>::max());

  // A name of no kind fails before anything is written.
  auto unknown = target->raise_registry_id_counters({{"x:Domain", 40}, {"x:Nope", 1}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), model::Error::fatal("unknown v1 registry object x:Nope"));
  EXPECT_EQ(id_counter_of(target->store(), kDomainKind), 12);
  ASSERT_TRUE(target->raise_registry_id_counters({}));
}

class RegistryDeleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = open_registry_target(dir_ / "target.db");
    ASSERT_TRUE(target_);
    auto issues = target_->write_registry({
        {"x:Domain", 1, registry_json(R"({"name": "example.org"})")},
        {"x:Domain", 2, registry_json(R"({"name": "example.net"})")},
        {"x:MailingList", 9, registry_json(R"({"name": "team", "domainId": "b"})")},
        {"x:Imap", std::nullopt, registry_json(R"({"minUidBatchSize": 200})")},
    });
    ASSERT_TRUE(issues) << issues.error().to_string();
    ASSERT_TRUE(issues->empty()) << (*issues)[0].message;
  }
  // Which of `refs` the target still holds.
  std::vector<bool> held(const std::vector<model::RegistryRef>& refs) {
    auto read = target_->read_registry(refs);
    EXPECT_TRUE(read) << read.error().to_string();
    std::vector<bool> out;
    if (read) {
      for (const auto& value : *read) out.push_back(value.has_value());
    }
    return out;
  }

  TempDir dir_;
  std::shared_ptr<TargetV1> target_;
};

TEST_F(RegistryDeleteTest, ObjectsGoWithTheirIndexEntriesAndAbsentObjectsAndSingletonsCountAsDone) {
  const std::vector<model::RegistryRef> refs = {
      {"x:Domain", 2}, {"x:Imap", std::nullopt}, {"Domain", 77}, {"x:ArchivedItem", 5}};
  auto deleted = target_->delete_registry(refs);
  ASSERT_TRUE(deleted) << deleted.error().to_string();
  EXPECT_EQ(held({{"x:Domain", 1}, {"x:Domain", 2}, {"x:Imap", std::nullopt}}),
            (std::vector<bool>{true, false, true}));
  // The deleted domain's name is free again; a repeated call finds nothing to do.
  auto issues = target_->write_registry({{"x:Domain", 3, registry_json(R"({"name": "example.net"})")}});
  ASSERT_TRUE(issues);
  EXPECT_TRUE(issues->empty()) << (*issues)[0].message;
  EXPECT_TRUE(target_->delete_registry(refs));
}

TEST_F(RegistryDeleteTest, AnObjectLinkedFromALaterObjectOnTheListIsDeletedAfterIt) {
  auto deleted = target_->delete_registry({{"x:Domain", 1}, {"x:MailingList", 9}});
  ASSERT_TRUE(deleted) << deleted.error().to_string();
  EXPECT_EQ(held({{"x:Domain", 1}, {"x:MailingList", 9}}), (std::vector<bool>{false, false}));
}

TEST_F(RegistryDeleteTest, AStoredTrainingSampleIsNotYetDeleted) {
  const auto kind = v1::registry::ObjectType::parse("SpamTrainingSample");
  ASSERT_TRUE(kind);
  auto object = v1::registry::json::deserialize_object(
      *kind, registry_json(R"({"from": "a", "subject": "s", "accountId": null, "expiresAt": "1970-01-01T00:00:00Z",)"
                           R"( "blobId": "eairceirceirceirceirceirceirceirceirceirceirceirceird333333q333333333333333qc"})"));
  ASSERT_TRUE(object) << object.error().text();
  const v1::store::Registry registry(target_->store(), v1::store::Registry::Settings{});
  auto written = registry.write(v1::store::registry::InsertOp{6, &*object});
  ASSERT_TRUE(written && written->is_success());

  auto deleted = target_->delete_registry({{"x:Domain", 2}, {"x:SpamTrainingSample", 6}});
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(), model::Error::not_yet_available("deleting v1 x:SpamTrainingSample objects", "target"));
  EXPECT_EQ(held({{"x:Domain", 2}, {"x:SpamTrainingSample", 6}}), (std::vector<bool>{true, true}));
}

TEST_F(RegistryDeleteTest, RefusedDeletionsEndTheCall) {
  struct Case {
    std::vector<model::RegistryRef> refs;
    std::string prefix;
  };
  const Case cases[] = {
      {{{"x:Domain", 1}}, "cannot delete x:Domain/1: Cannot delete Domain with id b because it is linked to: "},
      {{{"x:Domain", 2}, {"Nope", 4}}, "cannot delete Nope/4: unknown v1 registry object Nope"},
      {{{"Nope", std::nullopt}}, "cannot delete Nope: unknown v1 registry object Nope"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    auto deleted = target_->delete_registry(c.refs);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().error_class(), model::ErrorClass::Fatal);
    EXPECT_TRUE(deleted.error().message().starts_with(c.prefix)) << deleted.error().message();
  }
  // Nothing was deleted: names are checked before the first deletion.
  EXPECT_EQ(held({{"x:Domain", 1}, {"x:Domain", 2}, {"x:MailingList", 9}}), (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace target_v1::registry_io
