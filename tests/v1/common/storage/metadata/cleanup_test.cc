#include "v1/common/storage/metadata/cleanup.h"

#include <gtest/gtest.h>

#include "v1/store/ephemeral_store.h"
#include "v1/store/error_helpers.h"
#include "v1/store/value_key.h"

namespace v1::common::storage::metadata {
namespace {

namespace s = v1::store;
using s::Bytes;
using Form = s::AccountIndexClass::Form;

struct FakePrincipals final : PrincipalTenants {
  std::map<uint32_t, std::optional<uint32_t>> tenants;
  int lookups = 0;
  s::Result<std::optional<uint32_t>> tenant_of(uint32_t account_id) override {
    ++lookups;
    auto it = tenants.find(account_id);
    if (it == tenants.end()) return std::unexpected(s::Error(v1::trc::StoreEvent::NotFound));
    return it->second;
  }
};

class MetadataCleanup : public ::testing::Test {
 protected:
  void put(uint32_t account, uint8_t collection, uint32_t document, s::ValueClass cls, Bytes value) {
    s::WriteBatch b;
    b.with_account_id(account).with_collection(collection).with_document(document);
    b.set(std::move(cls), std::move(value));
    ASSERT_TRUE(store.commit(b));
  }
  s::Store store{s::EphemeralStore::create()};
  FakePrincipals principals;
};

TEST_F(MetadataCleanup, AccountMetadataSize) {
  EXPECT_EQ(*cleanup::account_metadata_size(store, 4), 0u);
  put(4, 1, 1, kMetadataClass, Bytes(10, 1));
  put(4, 2, 7, kMetadataClass, Bytes(32, 1));
  put(5, 2, 7, kMetadataClass, Bytes(100, 1));  // another account's own container
  EXPECT_EQ(*cleanup::account_metadata_size(store, 4), 42u);
  // Charged to account 4 by owner 9 in collection 8, and by owner 9 in collection 200 (read as 15).
  put(4, 8, 0, s::AccountIndexClass{Form::ByNumberCollection, 9}, {});
  put(4, 200, 0, s::AccountIndexClass{Form::ByNumberCollection, 9}, {});
  put(9, 8, 1, s::AccountIndexClass{Form::ByNumberDocument, 4}, Bytes(5, 1));
  put(9, 8, 2, s::AccountIndexClass{Form::ByNumberDocument, 4}, Bytes(7, 1));
  put(9, 15, 2, s::AccountIndexClass{Form::ByNumberDocument, 4}, Bytes(3, 1));
  put(9, 8, 3, s::AccountIndexClass{Form::ByNumberDocument, 6}, Bytes(50, 1));  // charged to another account
  put(9, 7, 3, s::AccountIndexClass{Form::ByNumberDocument, 4}, Bytes(60, 1));  // another collection
  auto pairs = read::charged_collections(store, 4);
  ASSERT_TRUE(pairs);
  EXPECT_EQ(*pairs, (std::vector<std::pair<uint32_t, uint8_t>>{{9, 8}, {9, 15}}));
  EXPECT_EQ(*cleanup::account_metadata_size(store, 4), 42u + 12u + 3u);
}

TEST_F(MetadataCleanup, AStoreThatIsNotConfiguredFailsTheFirstScan) {
  s::Store none;
  auto r = cleanup::account_metadata_size(none, 4);
  ASSERT_FALSE(r);
  EXPECT_EQ(s::testing::uint_of(r.error(), v1::trc::Key::AccountId), 4u);
}

TEST_F(MetadataCleanup, KnownEntries) {
  CollectionMetadata known{{{1, 7, 3, 10}, {0, 0, 5, 0}}, std::nullopt, 2};
  s::WriteBatch batch;
  ASSERT_TRUE(cleanup::remove_document_metadata(store, principals, known, batch, 1, 3, {}, 0));
  ASSERT_TRUE(cleanup::remove_document_metadata(store, principals, known, batch, 1, 5, {}, 0));
  EXPECT_EQ(principals.lookups, 0);
  const auto& ops = batch.ops();
  // account, collection, document 3, condition, clear, document 5, clear.
  ASSERT_EQ(ops.size(), 7u);
  EXPECT_TRUE(std::holds_alternative<s::OpAssertValue>(ops[3]));
  EXPECT_TRUE(std::holds_alternative<s::OpDocumentId>(ops[5]));
  ASSERT_EQ(batch.pending().size(), 1u);  // the account quota only: no tenant
  EXPECT_EQ(batch.pending()[0].delta, -10);
  s::WriteBatch untouched;
  ASSERT_TRUE(cleanup::remove_document_metadata(store, principals, known, untouched, 1, 4, {}, 0));
  EXPECT_TRUE(untouched.ops().empty());
}

TEST_F(MetadataCleanup, StoredContainersAndSelectionsPutBack) {
  Bytes container = {9, 9, 9, 9, 9, 0, 0, 0, 7, 0x80};
  put(5, 1, 3, kMetadataClass, container);
  principals.tenants[5] = 11;
  s::WriteBatch batch;
  batch.with_account_id(7).with_collection(2).with_document(9);
  const std::size_t before = batch.ops().size();
  ASSERT_TRUE(cleanup::remove_document_metadata(store, principals, {{}, std::nullopt, 1}, batch, 5, 3, {8, 99}, 1));
  EXPECT_EQ(principals.lookups, 1);
  const auto& ops = batch.ops();
  ASSERT_EQ(ops.size() - before, 8u);
  EXPECT_EQ(std::get<s::OpAccountId>(ops[before]).account_id, 5u);
  EXPECT_EQ(std::get<s::OpCollection>(ops[before + 1]).collection, 1);
  EXPECT_EQ(std::get<s::OpDocumentId>(ops[before + 2]).document, s::DocumentRef::literal(3));
  EXPECT_EQ(std::get<s::OpAssertValue>(ops[before + 3]).assertion,
            s::AssertValue::archive_check(7, s::AssertValue::ArchiveForm::Plain));
  EXPECT_EQ(std::get<s::OpAccountId>(ops[before + 5]).account_id, 7u);
  EXPECT_EQ(std::get<s::OpCollection>(ops[before + 6]).collection, 2);
  EXPECT_EQ(std::get<s::OpDocumentId>(ops[before + 7]).document, s::DocumentRef::literal(9));
  ASSERT_EQ(batch.pending().size(), 2u);
  EXPECT_EQ(batch.pending()[0].delta, -10);
  EXPECT_EQ(batch.pending()[1].key, s::CounterKey::tenant(11));

  // Without a selection before, the batch stays at the removal's.
  put(5, 1, 4, kMetadataClass, Bytes{1, 2, 3});
  s::WriteBatch fresh;
  ASSERT_TRUE(cleanup::remove_document_metadata(store, principals, {{}, 3, 1}, fresh, 5, 4, {5, 3}, 2));
  EXPECT_EQ(fresh.account(), 5u);
  EXPECT_EQ(fresh.collection(), 1);
  EXPECT_EQ(fresh.ops().size(), 4u);  // no condition for a 3-byte container
}

TEST_F(MetadataCleanup, LookupFailuresAndAbsentContainers) {
  s::WriteBatch batch;
  auto r = cleanup::remove_document_metadata(store, principals, {{}, std::nullopt, 1}, batch, 5, 3, {8, 1}, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(s::testing::event_name(r.error()), "store.not-found");
  EXPECT_EQ(s::testing::context_keys(r.error()), (std::vector<std::string>{"causedBy"}));
  EXPECT_TRUE(batch.ops().empty());
  ASSERT_TRUE(cleanup::remove_document_metadata(store, principals, {{}, std::nullopt, 1}, batch, 5, 3, {5, 1}, 1));
  EXPECT_TRUE(batch.ops().empty());

  s::Store none;
  auto failed = cleanup::remove_document_metadata(none, principals, {{}, std::nullopt, 1}, batch, 5, 3, {5, 1}, 1);
  ASSERT_FALSE(failed);
  auto keys = s::testing::context_keys(failed.error());
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(keys.end() - 4, keys.end()),
            (std::vector<std::string>{"causedBy", "accountId", "documentId", "causedBy"}));
  EXPECT_EQ(s::testing::event_name(failed.error()), "store.not-configured");
}

}  // namespace
}  // namespace v1::common::storage::metadata
