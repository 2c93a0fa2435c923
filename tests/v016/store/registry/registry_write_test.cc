// Registry writes: ids, validation, index and reference checks, the size
// limit, deletes, and the local registry file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "v016/registry/schema.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/error_helpers.h"
#include "v016/store/registry/registry.h"

namespace v016::store {
namespace {

using registry::WriteResult;
using testing::event_name;
using testing::text_of;
using v016::registry::Object;
using v016::registry::ObjectType;
namespace schema = v016::registry::schema;

const ObjectType kAccount(0);
const ObjectType kAccountSettingsKind(2);
const ObjectType kApplicationRegistryWrite(11);
constexpr uint16_t kDomain = 37;

Object application_registry_write(std::string description) {
  schema::Application a;
  a.description = std::move(description);
  a.resourceUrl = "https://example.org/app.zip";
  return Object::from(std::move(a));
}

Object user(std::string name, uint64_t domain) {
  schema::Account a;
  a.variant = schema::Account::kUser;
  a.user.name = std::move(name);
  a.user.domainId = domain;
  return Object::from(std::move(a));
}

uint64_t success_id(const Result<WriteResult>& r) {
  EXPECT_TRUE(r) << r.error().to_string();
  if (!r) return 0;
  const auto* s = std::get_if<WriteResult::Success>(&r->v);
  EXPECT_TRUE(s) << r->to_string();
  return s ? s->id : 0;
}

class RegistryWriteTest : public ::testing::Test {
 protected:
  tw::testing::TempDir dir;
  std::shared_ptr<EphemeralStore> memory = EphemeralStore::create();
  Store store{memory};
  Registry reg{store, (dir / "config.json").string()};

  bool has(ValueClass cls) {
    auto r = store.exists(ValueKey{0, 0, 0, std::move(cls)});
    EXPECT_TRUE(r);
    return r && *r;
  }
  void put_raw(ValueClass cls, Bytes value = {}) {
    WriteBatch b;
    b.set(std::move(cls), std::move(value));
    ASSERT_TRUE(store.commit(b));
  }
};

TEST_F(RegistryWriteTest, SingletonsTakeTheSingletonIdWithoutAnIdListEntry) {
  schema::AccountSettings settings;
  settings.description = "described";
  const uint64_t id = success_id(reg.write(RegistryWrite::Insert{Object::from(settings), std::nullopt}));
  EXPECT_EQ(id, 20080258862541u);
  EXPECT_TRUE(has(RegistryClass::Object{2, id}));
  EXPECT_FALSE(has(RegistryClass::IdMarker{2, id}));
  auto back = reg.get_typed(kAccountSettingsKind, id);
  ASSERT_TRUE(back && *back);
  EXPECT_EQ((*back)->get<schema::AccountSettings>()->description, "described");

  EXPECT_EQ(success_id(reg.write(RegistryWrite::Insert{Object::from(settings), 7})), 7u);
  EXPECT_TRUE(has(RegistryClass::IdMarker{2, 7}));
}

TEST_F(RegistryWriteTest, GeneratedIdsCarryTimeSequenceAndNode) {
  const uint64_t at = Registry::kIdEpochMs + 5;
  const uint64_t a = reg.generate_id(at);
  const uint64_t b = Registry(reg).generate_id(at);  // copies share the sequence
  EXPECT_EQ(a >> 21, 5u);
  EXPECT_EQ(a & 0x1FF, 1u);
  EXPECT_EQ(((b >> 9) & 0xFFF), ((a >> 9) & 0xFFF) + 1);
  EXPECT_EQ(reg.generate_id(Registry::kIdEpochMs - 10) >> 21, 0u) << "a clock before the epoch";

  const uint64_t first = success_id(reg.write(RegistryWrite::Insert{application_registry_write("one"), std::nullopt}));
  const uint64_t second = success_id(reg.write(RegistryWrite::Insert{application_registry_write("two"), std::nullopt}));
  EXPECT_NE(first, second);
  EXPECT_TRUE(has(RegistryClass::IdMarker{11, first}));
  auto listed = reg.list(kApplicationRegistryWrite);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 2u);
}

TEST_F(RegistryWriteTest, CounterKindsCountFromOneAfterTheirReferencesCheck) {
  auto missing = reg.write(RegistryWrite::Insert{user("jane", 4), std::nullopt});
  ASSERT_TRUE(missing);
  ASSERT_TRUE(std::holds_alternative<WriteResult::InvalidForeignKey>(missing->v)) << missing->to_string();
  EXPECT_EQ(missing->to_string(), "Invalid foreign key: Domain with id e");

  put_raw(RegistryClass::Object{kDomain, 4}, {0});
  EXPECT_EQ(success_id(reg.write(RegistryWrite::Insert{user("jane", 4), std::nullopt})), 1u);
  EXPECT_EQ(success_id(reg.write(RegistryWrite::Insert{user("john", 4), std::nullopt})), 2u);
  EXPECT_TRUE(has(RegistryClass::Reference{0, 2, kDomain, 4}));
}

TEST_F(RegistryWriteTest, StoredFormsAboveTheLimitAreRefused) {
  // A description that does not compress, sized until the stored form is
  // exactly the wanted length.
  auto sized = [](std::size_t want) {
    std::string text;
    uint64_t x = 88172645463325252ull;
    auto fill = [&](std::size_t n) {
      text.clear();
      for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        text.push_back(static_cast<char>('!' + x % 90));
      }
    };
    std::size_t n = want;
    for (int round = 0; round < 20; ++round) {
      fill(n);
      const std::size_t size = application_registry_write(text).encode().size();
      if (size == want) return text;
      n = n + want - size;
    }
    ADD_FAILURE() << "no description gives " << want << " stored bytes";
    return text;
  };

  auto refused = reg.write(RegistryWrite::Insert{application_registry_write(sized(200001)), std::nullopt});
  ASSERT_TRUE(refused);
  const auto* v = std::get_if<WriteResult::ValidationError>(&refused->v);
  ASSERT_TRUE(v) << refused->to_string();
  ASSERT_EQ(v->errors.size(), 1u);
  EXPECT_EQ(v->errors[0], v016::registry::ValidationError::invalid(v016::registry::Property(1),
                                                                   "Object size 200001 exceeds maximum of 200000"));
  auto listed = reg.list(kApplicationRegistryWrite);
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->empty()) << "nothing written";

  success_id(reg.write(RegistryWrite::Insert{application_registry_write(sized(200000)), std::nullopt}));
}

TEST_F(RegistryWriteTest, UpdatesAssertWhatWasRead) {
  const uint64_t id = success_id(reg.write(RegistryWrite::Insert{application_registry_write("one"), std::nullopt}));
  auto current = reg.get(kApplicationRegistryWrite, id);
  ASSERT_TRUE(current && *current);
  EXPECT_EQ(success_id(reg.write(RegistryWrite::Update{id, application_registry_write("two"), **current})), id);
  EXPECT_EQ((*reg.get_typed(kApplicationRegistryWrite, id))->get<schema::Application>()->description, "two");

  // The record changed since `current` was read.
  auto stale = reg.write(RegistryWrite::Update{id, application_registry_write("three"), **current});
  ASSERT_FALSE(stale);
  EXPECT_EQ(event_name(stale.error()), "store.assert-value-failed");

  auto settings = reg.write(RegistryWrite::Update{5, Object::from(schema::AccountSettings{}), **current});
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->to_string(), "Invalid singleton id");
}

TEST_F(RegistryWriteTest, Deletes) {
  auto singleton = reg.write(RegistryWrite::Delete{kAccountSettingsKind, 1, std::nullopt});
  ASSERT_TRUE(singleton);
  EXPECT_EQ(singleton->to_string(), "Cannot delete singleton");

  auto missing = reg.write(RegistryWrite::Delete{kApplicationRegistryWrite, 99, std::nullopt});
  ASSERT_TRUE(missing);
  ASSERT_TRUE(std::holds_alternative<WriteResult::NotFound>(missing->v)) << missing->to_string();

  const uint64_t id = success_id(reg.write(RegistryWrite::Insert{application_registry_write("one"), std::nullopt}));
  put_raw(RegistryClass::Reference{0, 3, 11, id});
  auto linked = reg.write(RegistryWrite::Delete{kApplicationRegistryWrite, id, std::nullopt});
  ASSERT_TRUE(linked);
  const auto* l = std::get_if<WriteResult::CannotDeleteLinked>(&linked->v);
  ASSERT_TRUE(l) << linked->to_string();
  ASSERT_EQ(l->linked.size(), 1u);
  EXPECT_EQ(l->linked[0].object, kAccount);
  EXPECT_EQ(l->linked[0].id, 3u);
  EXPECT_TRUE(has(RegistryClass::Object{11, id}));

  WriteBatch unlink;
  unlink.clear(RegistryClass::Reference{0, 3, 11, id});
  ASSERT_TRUE(store.commit(unlink));
  EXPECT_EQ(success_id(reg.write(RegistryWrite::Delete{kApplicationRegistryWrite, id, std::nullopt})), id);
  EXPECT_FALSE(has(RegistryClass::Object{11, id}));
  EXPECT_FALSE(has(RegistryClass::IdMarker{11, id}));
}

TEST_F(RegistryWriteTest, TheDataStoreGoesToTheLocalFile) {
  auto none = reg.get_local();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none) << "no file yet";

  schema::DataStore d;
  d.variant = schema::DataStore::kSqlite;
  d.sqlite.path = "/var/lib/data.db";
  EXPECT_EQ(success_id(reg.write(RegistryWrite::Insert{Object::from(d), std::nullopt})), 20080258862541u);
  std::ifstream in(dir / "config.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.starts_with(R"({"@type":"Sqlite","path":"/var/lib/data.db")")) << text;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "config.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(memory->has_subspace('s')) << "nothing in the data store";

  auto back = reg.get(ObjectType(28), 12345);
  ASSERT_TRUE(back && *back);
  EXPECT_EQ(*(*back)->object.get<schema::DataStore>(), d);
}

TEST_F(RegistryWriteTest, DamagedLocalFilesAreReadErrors) {
  for (const char* text : {"[]", R"({"@type":"Nothing"})", R"({"@type":"Sqlite","pa)"}) {
    SCOPED_TRACE(text);
    std::ofstream(dir / "config.json", std::ios::trunc) << text;
    auto local = reg.get_local();
    ASSERT_FALSE(local);
    const std::string prefix = "Failed to parse data store settings at " + (dir / "config.json").string() + ": ";
    EXPECT_TRUE(local.error().starts_with(prefix)) << local.error();
    auto object = reg.get(ObjectType(28), 0);
    ASSERT_FALSE(object);
    EXPECT_EQ(event_name(object.error()), "registry.local-read-error");
    EXPECT_TRUE(text_of(object.error(), v016::trc::Key::Reason).starts_with(prefix));
    // Other kinds never look at the file.
    EXPECT_TRUE(reg.get(kApplicationRegistryWrite, 1));
  }
}

// The text of each write result: object references as "{kind} with id
// {base-32 id}", list entries each followed by ", ".
TEST(RegistryWriteResultText, EveryVariantShowsItsText) {
  using v016::registry::ObjectId;
  using v016::registry::Property;
  using v016::registry::ValidationError;
  const ObjectId domain{ObjectType(kDomain), 33};
  const ObjectId account{kAccount, 1};
  const Property first(0);
  const struct {
    WriteResult result;
    std::string text;
  } cases[] = {
      {WriteResult::Success{33}, "Success: bb"},
      {WriteResult::CannotDeleteLinked{domain, {account, account}},
       "Cannot delete Domain with id bb because it is linked to: Account with id b, Account with id b, "},
      {WriteResult::CannotDeleteLinked{domain, {}}, "Cannot delete Domain with id bb because it is linked to: "},
      {WriteResult::InvalidSingletonId{}, "Invalid singleton id"},
      {WriteResult::CannotDeleteSingleton{}, "Cannot delete singleton"},
      {WriteResult::NotFound{domain}, "Not found: Domain with id bb"},
      {WriteResult::InvalidForeignKey{account}, "Invalid foreign key: Account with id b"},
      {WriteResult::PrimaryKeyConflict{first, account},
       "Primary key conflict on property " + std::string(first.as_str()) + " with existing object Account with id b"},
      {WriteResult::ValidationError{{ValidationError::required(first), ValidationError::invalid(first, "x")}},
       "Validation error: " + ValidationError::required(first).to_string() + ", " +
           ValidationError::invalid(first, "x").to_string() + ", "},
      {WriteResult::ValidationError{{}}, "Validation error: "},
      {WriteResult::NotSupported{}, "Operation not supported"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.to_string(), c.text);
}

}  // namespace
}  // namespace v016::store
