// Registry reads, writes and bootstrap reads on the in-memory back end and
// on SQLite files.
#include "v1/store/registry/registry.h"

#include <gtest/gtest.h>

#include "v1/store/error_helpers.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "platform/hash/xxh3.h"
#include "support/temp_dir.h"
#include "v1/registry/schema/account.h"
#include "v1/registry/schema/address_book.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/store/registry/keys.h"

namespace v1::store::registry {
namespace {

using v1::registry::IndexValue;
using v1::registry::Object;
using v1::registry::ObjectType;
using v1::registry::schema::Account;
using v1::registry::schema::AddressBook;
using namespace v1::store::testing;

constexpr uint16_t kAccount = 0;
constexpr uint16_t kDomain = 37;
constexpr uint16_t kTenant = 111;
const ObjectType kAddressBook(5);
constexpr uint64_t kSingleton = ObjectType::kSingletonId;

struct MemoryFactoryRegistry {
  Store make() { return Store(EphemeralStore::create()); }
};
struct SqliteFactoryRegistry {
  tw::testing::TempDir dir;
  Store make() { return Store(tw::testing::open_sqlite_with_tables<sqlite::SqliteStore>(dir / "store.sqlite")); }
};

Object user(std::string name, uint64_t domain, std::vector<uint64_t> groups = {}) {
  Account a{};
  a.variant = Account::kUser;
  a.user.name = std::move(name);
  a.user.domainId = domain;
  a.user.createdAt = 1700000000;
  for (uint64_t g : groups) a.user.memberGroupIds.push_back(g);
  return Object::from(a);
}

template <class Factory>
class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() : store_(factory_.make()), registry_(store_, settings_at(dir_ / "local.json")) {}

  static Registry::Settings settings_at(const std::filesystem::path& path) {
    Registry::Settings settings;
    settings.local_path = path.string();
    return settings;
  }

  // Makes domain `id` exist for reference checks.
  void add_domain(uint64_t id) {
    WriteBatch b;
    b.set(presence_class(kDomain, id), {});
    ASSERT_TRUE(store_.commit(b));
  }
  void put_raw(const ValueClass& cls, Bytes value) {
    WriteBatch b;
    b.set(cls, std::move(value));
    ASSERT_TRUE(store_.commit(b));
  }
  bool has(const ValueClass& cls) { return store_.exists(ValueKey{0, 0, 0, cls}).value(); }

  WriteResult write(const WriteOp& op) {
    auto r = registry_.write(op);
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? std::move(*r) : WriteResult::simple(WriteResult::Kind::NotSupported);
  }
  HashedObject read(uint16_t kind, uint64_t id) {
    auto r = registry_.get(ObjectType(kind), id);
    EXPECT_TRUE(r && *r);
    return std::move(**r);
  }

  tw::testing::TempDir dir_;
  Factory factory_;
  Store store_;
  Registry registry_;
};

using RegistryFactories = ::testing::Types<MemoryFactoryRegistry, SqliteFactoryRegistry>;
TYPED_TEST_SUITE(RegistryTest, RegistryFactories);

TYPED_TEST(RegistryTest, InsertDrawsCounterIdsAndGetReturnsTheRecordHash) {
  this->add_domain(5);
  const Object jdoe = user("jdoe", 5);
  auto r = this->write(InsertOp{std::nullopt, &jdoe});
  ASSERT_TRUE(r.is_success()) << r.to_string();
  EXPECT_EQ(r.id, 1u);
  auto stored = this->read(kAccount, 1);
  EXPECT_EQ(stored.object, jdoe);
  EXPECT_EQ(stored.hash, platform::hash::xxh3_64(jdoe.encode()));
  EXPECT_TRUE(this->has(presence_class(kAccount, 1)));
  // The shared e-mail key names the account.
  auto holder = this->store_.get_object_key(
      ValueKey{0, 0, 0, RegistryClass{RegistryUnique{std::nullopt, 282, {'j', 'd', 'o', 'e', 0, 0, 0, 5}}}});
  ASSERT_TRUE(holder && *holder);
  EXPECT_EQ(**holder, (ObjectKey{kAccount, 1}));
  // Absent ids and other kinds are absent.
  EXPECT_FALSE(this->registry_.get(ObjectType(kAccount), 2).value());
  EXPECT_FALSE(this->registry_.get(ObjectType(kDomain), 1).value());
}

TYPED_TEST(RegistryTest, UniqueValueHeldByAnotherObjectIsAConflict) {
  this->add_domain(5);
  const Object jdoe = user("jdoe", 5);
  ASSERT_TRUE(this->write(InsertOp{std::nullopt, &jdoe}).is_success());
  auto r = this->write(InsertOp{std::nullopt, &jdoe});
  EXPECT_EQ(r.kind, WriteResult::Kind::PrimaryKeyConflict);
  EXPECT_EQ(r.object, (ObjectId{ObjectType(kAccount), 1}));
  EXPECT_EQ(r.property.as_str(), "email");
  EXPECT_TRUE(
      r.to_string().starts_with("Primary key conflict on property email with existing object Account with id "));
  EXPECT_FALSE(this->registry_.get(ObjectType(kAccount), 3).value());
  // Inserting again under its own id passes the check but the commit's
  // assertion on the unique key refuses it.
  auto again = this->registry_.write(InsertOp{1, &jdoe});
  ASSERT_FALSE(again);
  EXPECT_EQ(event_name(again.error()), "store.assert-value-failed");
}

TYPED_TEST(RegistryTest, ReferencesMustExist) {
  const Object jdoe = user("jdoe", 7);
  auto r = this->write(InsertOp{std::nullopt, &jdoe});
  EXPECT_EQ(r.kind, WriteResult::Kind::InvalidForeignKey);
  EXPECT_EQ(r.object, (ObjectId{ObjectType(kDomain), 7}));
  EXPECT_FALSE(this->has(object_class(kAccount, 1)));
  // A member-of-group link needs an account whose variant is a group.
  this->add_domain(5);
  const Object other = user("other", 5);
  ASSERT_TRUE(this->write(InsertOp{std::nullopt, &other}).is_success());  // id 2 (1 was spent)
  const Object member = user("member", 5, {2});
  auto m = this->write(InsertOp{std::nullopt, &member});
  EXPECT_EQ(m.kind, WriteResult::Kind::InvalidForeignKey);
  EXPECT_EQ(m.object, (ObjectId{ObjectType(kAccount), 2}));
}

TYPED_TEST(RegistryTest, IndexedTextWithNulIsOneFindingAndAccountIdsRunOut) {
  this->add_domain(5);
  const Object nul = user(std::string("jd\0oe", 5), 5);
  auto r = this->write(InsertOp{std::nullopt, &nul});
  ASSERT_EQ(r.kind, WriteResult::Kind::ValidationError);
  EXPECT_EQ(std::count_if(r.errors.begin(), r.errors.end(),
                          [](const auto& e) { return e.text == "Indexed text cannot contain U+0000"; }),
            1);

  WriteBatch counter;
  counter.push_value(id_counter_class(kAccount), OpAdd{0x3FFFFFFF}, 8);
  ASSERT_TRUE(this->store_.commit(counter));
  const Object jdoe = user("jdoe", 5);
  auto exhausted = this->registry_.write(InsertOp{std::nullopt, &jdoe});
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(event_name(exhausted.error()), "store.unexpected-error");
  EXPECT_EQ(text_of(exhausted.error(), trc::Key::Details), "Account id space exhausted");
  EXPECT_EQ(uint_of(exhausted.error(), trc::Key::Id), 0x40000000u);
}

TYPED_TEST(RegistryTest, UpdateWithAStaleHashFailsAtCommitAndWritesNothing) {
  this->add_domain(5);
  const Object jdoe = user("jdoe", 5);
  ASSERT_TRUE(this->write(InsertOp{std::nullopt, &jdoe}).is_success());
  const HashedObject first = this->read(kAccount, 1);
  const Object john = user("john", 5);
  ASSERT_TRUE(this->write(UpdateOp{&john, &first, 1}).is_success());
  EXPECT_EQ(this->read(kAccount, 1).object, john);
  // The old unique key is gone, the new one is there.
  EXPECT_FALSE(this->has(RegistryClass{RegistryUnique{std::nullopt, 282, {'j', 'd', 'o', 'e', 0, 0, 0, 5}}}));
  EXPECT_TRUE(this->has(RegistryClass{RegistryUnique{std::nullopt, 282, {'j', 'o', 'h', 'n', 0, 0, 0, 5}}}));

  const Object jane = user("jane", 5);
  auto stale = this->registry_.write(UpdateOp{&jane, &first, 1});
  ASSERT_FALSE(stale);
  EXPECT_EQ(event_name(stale.error()), "store.assert-value-failed");
  EXPECT_EQ(this->read(kAccount, 1).object, john);
  EXPECT_FALSE(this->has(RegistryClass{RegistryUnique{std::nullopt, 282, {'j', 'a', 'n', 'e', 0, 0, 0, 5}}}));
}

TYPED_TEST(RegistryTest, SingletonIdsAndNeverStoredKinds) {
  AddressBook ab{};
  const Object book = Object::from(ab);
  auto r = this->write(InsertOp{std::nullopt, &book});
  ASSERT_TRUE(r.is_success());
  EXPECT_EQ(r.id, 20080258862541u);
  EXPECT_FALSE(this->has(presence_class(5, kSingleton)));
  const HashedObject stored = this->read(5, kSingleton);
  EXPECT_EQ(this->write(UpdateOp{&book, &stored, 5}).kind, WriteResult::Kind::InvalidSingletonId);
  EXPECT_TRUE(this->write(UpdateOp{&book, &stored, kSingleton}).is_success());
  EXPECT_TRUE(this->has(presence_class(5, kSingleton)));
  EXPECT_EQ(this->write(DeleteOp{kAddressBook, kSingleton, {}, nullptr}).kind,
            WriteResult::Kind::CannotDeleteSingleton);
}

TYPED_TEST(RegistryTest, DeleteIsRefusedWhileReferencedAndGuardedByTheHash) {
  this->add_domain(5);
  // A group (id 1) and a user (id 2) that is a member of it.
  Account g{};
  g.variant = Account::kGroup;
  g.group.name = "staff";
  g.group.domainId = 5;
  g.group.description = "Staff";
  g.group.createdAt = 1700000000;
  Object group = Object::from(g);
  v1::registry::ValidationErrors findings;
  ASSERT_TRUE(group.validate(findings)) << v1::registry::validation_failure_text(findings);
  ASSERT_TRUE(this->write(InsertOp{std::nullopt, &group}).is_success());
  const Object member = user("member", 5, {1});
  ASSERT_TRUE(this->write(InsertOp{std::nullopt, &member}).is_success());

  auto refused = this->write(DeleteOp{ObjectType(kAccount), 1, {}, nullptr});
  ASSERT_EQ(refused.kind, WriteResult::Kind::CannotDelete);
  EXPECT_EQ(refused.linked, (std::vector<ObjectId>{{ObjectType(kAccount), 2}}));
  EXPECT_TRUE(refused.to_string().ends_with(", "));

  // A stale pre-read object makes the commit fail and deletes nothing.
  const HashedObject before = this->read(kAccount, 2);
  const Object renamed = user("renamed", 5, {1});
  ASSERT_TRUE(this->write(UpdateOp{&renamed, &before, 2}).is_success());
  auto stale = this->registry_.write(DeleteOp{ObjectType(kAccount), 2, {}, &before});
  ASSERT_FALSE(stale);
  EXPECT_EQ(event_name(stale.error()), "store.assert-value-failed");
  EXPECT_TRUE(this->has(object_class(kAccount, 2)));

  // Non-blocking referrers let the delete through and keep their link.
  auto deleted = this->write(DeleteOp{ObjectType(kAccount), 1, {ObjectType(kAccount)}, nullptr});
  ASSERT_TRUE(deleted.is_success()) << deleted.to_string();
  EXPECT_FALSE(this->has(object_class(kAccount, 1)));
  EXPECT_FALSE(this->has(presence_class(kAccount, 1)));
  EXPECT_TRUE(this->has(RegistryClass{RegistryLink{kAccount, 1, kAccount, 2}}));

  // Deleting the user removes every key it owned, so its name is free again.
  ASSERT_TRUE(this->write(DeleteOp{ObjectType(kAccount), 2, {}, nullptr}).is_success());
  EXPECT_FALSE(this->has(RegistryClass{RegistryLink{kAccount, 1, kAccount, 2}}));
  EXPECT_FALSE(this->has(RegistryClass{RegistryLink{kDomain, 5, kAccount, 2}}));
  const Object again = user("renamed", 5);
  EXPECT_TRUE(this->write(InsertOp{std::nullopt, &again}).is_success());

  auto missing = this->write(DeleteOp{ObjectType(kAccount), 99, {}, nullptr});
  EXPECT_EQ(missing.kind, WriteResult::Kind::NotFound);
  EXPECT_TRUE(missing.to_string().starts_with("Not found: Account with id "));
}

TYPED_TEST(RegistryTest, DeletingATenantAccountLowersTheTenantUsage) {
  this->add_domain(5);
  const Object jdoe = user("jdoe", 5);
  ASSERT_TRUE(this->write(InsertOp{std::nullopt, &jdoe}).is_success());
  // Give the stored account a tenant by writing its record directly.
  Account a = *jdoe.get<Account>();
  a.user.memberTenantId = 9;
  const Object tenant_user = Object::from(a);
  this->put_raw(object_class(kAccount, 1), tenant_user.encode());
  WriteBatch usage;
  usage.with_account_id(1);
  usage.push_value(QuotaUsed{}, OpAdd{1000}, 8);
  usage.push_value(TenantQuotaUsed{9}, OpAdd{1500}, 8);
  ASSERT_TRUE(this->store_.commit(usage));
  ASSERT_TRUE(this->write(DeleteOp{ObjectType(kAccount), 1, {}, nullptr}).is_success());
  EXPECT_EQ(this->store_.get_counter(ValueKey{0, 0, 0, TenantQuotaUsed{9}}).value(), 500);
  (void)kTenant;
}

TYPED_TEST(RegistryTest, ListingOffersRecordsInIdOrderAndStopsAtAnUndecodableOne) {
  this->add_domain(5);
  const Object a = user("a1", 5), b = user("b1", 5), c = user("c1", 5);
  this->put_raw(object_class(kAccount, 300), a.encode());
  this->put_raw(object_class(kAccount, 7), b.encode());
  this->put_raw(object_class(kAccount, UINT64_MAX), c.encode());
  this->put_raw(object_class(kAddressBook.id(), 1), Object::from(AddressBook{}).encode());
  std::vector<ListedObject> listed;
  const RecordSink sink = object_sink(listed);
  ASSERT_TRUE(this->registry_.list(ObjectType(kAccount), sink));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].id, 7u);
  EXPECT_EQ(listed[1].id, 300u);
  EXPECT_EQ(listed[2].id, UINT64_MAX);
  EXPECT_EQ(listed[0].hash, this->read(kAccount, 7).hash);
  EXPECT_EQ(listed[0].object, b);
  std::vector<ListedObject> none;
  const RecordSink none_sink = object_sink(none);
  ASSERT_TRUE(this->registry_.list(ObjectType(28), none_sink));
  EXPECT_TRUE(none.empty());

  this->put_raw(object_class(kAccount, 8), {});
  listed.clear();
  auto failed = this->registry_.list(ObjectType(kAccount), sink);
  ASSERT_FALSE(failed);
  const Error& e = failed.error();
  EXPECT_EQ(event_name(e), "registry.deserialization-error");
  EXPECT_EQ(uint_of(e, trc::Key::Id), 8u);
  EXPECT_EQ(text_of(e, trc::Key::Details), "Account");
  EXPECT_TRUE(bytes_of(e, trc::Key::Value).empty());
  EXPECT_EQ(listed.size(), 1u);  // what came before stays with the caller
}

TYPED_TEST(RegistryTest, SingletonBootstrapFallsBackToTheDefault) {
  const Object fallback = Object::make(kAddressBook).value();
  {
    Bootstrap absent(this->registry_);
    EXPECT_EQ(absent.singleton(kAddressBook), fallback);
    EXPECT_TRUE(absent.issues().empty());
  }
  AddressBook custom{};
  custom.maxContacts = 7;
  this->put_raw(object_class(5, kSingleton), Object::from(custom).encode());
  {
    Bootstrap found(this->registry_);
    EXPECT_EQ(found.singleton(kAddressBook), Object::from(custom));
    EXPECT_TRUE(found.issues().empty());
    Bootstrap filtered(this->registry_, [](const Object&, uint64_t) { return true; });
    EXPECT_EQ(filtered.singleton(kAddressBook), fallback);
    EXPECT_TRUE(filtered.issues().empty());
  }
  AddressBook invalid{};
  invalid.maxContacts = 0;
  this->put_raw(object_class(5, kSingleton), Object::from(invalid).encode());
  {
    Bootstrap b(this->registry_);
    EXPECT_EQ(b.singleton(kAddressBook), fallback);
    ASSERT_EQ(b.issues().size(), 1u);
    const auto* issue = std::get_if<InvalidIssue>(&b.issues()[0]);
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->id, kSingleton);
    EXPECT_EQ(issue->kind, kAddressBook);
    EXPECT_FALSE(issue->errors.empty());
  }
  // Unreadable: the first store error is recorded, later ones are dropped.
  this->put_raw(object_class(5, kSingleton), {0x00, 0xFF});
  this->put_raw(object_class(kAccount, 1), {});
  {
    Bootstrap b(this->registry_);
    EXPECT_EQ(b.singleton(kAddressBook), fallback);
    EXPECT_TRUE(b.list(ObjectType(kAccount)).empty());
    EXPECT_EQ(b.singleton(kAddressBook), fallback);
    ASSERT_EQ(b.issues().size(), 1u);
    const auto* issue = std::get_if<StoreErrorIssue>(&b.issues()[0]);
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(event_name(issue->error), "registry.deserialization-error");
    EXPECT_EQ(issue->object, (ObjectId{kAddressBook, kSingleton}));
    EXPECT_TRUE(b.store_error_recorded());
  }
}

TYPED_TEST(RegistryTest, ListBootstrapKeepsValidObjects) {
  AddressBook ok{};
  AddressBook bad{};
  bad.maxContacts = 0;
  this->put_raw(object_class(5, 7), Object::from(ok).encode());
  this->put_raw(object_class(5, 3), Object::from(ok).encode());
  this->put_raw(object_class(5, 5), Object::from(bad).encode());
  Bootstrap b(this->registry_);
  auto kept = b.list(kAddressBook);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, 3u);
  EXPECT_EQ(kept[1].id, 7u);
  EXPECT_EQ(kept[0].object_type, kAddressBook);
  ASSERT_EQ(b.issues().size(), 1u);
  EXPECT_EQ(std::get<InvalidIssue>(b.issues()[0]).id, 5u);
}

TEST(RegistryStoreErrorTest, AStoreWithoutBackEndIsRecordedOnce) {
  Registry registry(Store(), Registry::Settings{});
  Bootstrap b(registry);
  const Object fallback = Object::make(kAddressBook).value();
  EXPECT_EQ(b.singleton(kAddressBook), fallback);
  EXPECT_EQ(b.singleton(kAddressBook), fallback);
  ASSERT_EQ(b.issues().size(), 1u);
  EXPECT_EQ(event_name(std::get<StoreErrorIssue>(b.issues()[0]).error), "store.not-configured");
}

}  // namespace
}  // namespace v1::store::registry
