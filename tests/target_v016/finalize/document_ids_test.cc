#include "target_v016/finalize/document_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/temp_dir.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/error_helpers.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace target_v016::finalize {
namespace {

namespace vs = v016::store;
using Ids = std::vector<uint64_t>;
using vs::testing::hex;

// Runs the callback over keys as a scan would; the number of keys it was
// given before it failed.
vs::Result<int> feed_document_keys(const vs::IterateCallback& callback, const std::vector<vs::Bytes>& keys) {
  int calls = 0;
  for (const auto& key : keys) {
    ++calls;
    auto r = callback(key, {});
    if (!r) return std::unexpected(std::move(r.error()));
    if (!*r) break;
  }
  return calls;
}

TEST(DocumentIdsCallback, ReadsTheLastFourKeyBytes) {
  struct Case {
    const char* name;
    std::vector<vs::Bytes> keys;
    Ids ids;
  };
  const std::vector<Case> cases = {
      {"no keys", {}, {}},
      {"property keys, in order",
       {hex("00000007 09 32 00000000"), hex("00000007 09 32 00000102"), hex("00000007 09 32 FFFFFFFF")},
       {0, 0x102, 0xFFFFFFFF}},
      {"the bytes in front are not examined", {hex("FFFFFFFF FF FF 00000005"), hex("01 00000006")}, {5, 6}},
      {"a key of exactly four bytes", {hex("80000001")}, {0x80000001}},
  };
  for (const Case& c : cases) {
    Ids out;
    auto r = feed_document_keys(document_ids_callback(out), c.keys);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(*r, static_cast<int>(c.keys.size())) << c.name << ": the callback never stops";
    EXPECT_EQ(out, c.ids) << c.name;
  }

  Ids out;
  auto bad = feed_document_keys(document_ids_callback(out), {hex("00000001"), hex("000002"), hex("00000003")});
  ASSERT_FALSE(bad);
  EXPECT_EQ(vs::testing::event_name(bad.error()), "store.data-corruption");
  EXPECT_EQ(vs::testing::context_keys(bad.error()), (std::vector<std::string>{"causedBy", "value"}));
  EXPECT_EQ(vs::testing::bytes_of(bad.error(), v016::trc::Key::Value), hex("000002"));
  EXPECT_EQ(out, (Ids{1}));
}

// One stored value of (account, collection, field, document).
void put_document_value(vs::WriteBatch& batch, uint32_t account, uint8_t collection, uint8_t field, uint32_t document) {
  batch.with_account_id(account).with_collection(collection).with_document_id(document);
  batch.set(vs::ValueClass::Property{field}, hex("01"));
}

// The same cases over each back end the finalize reads.
class CollectDocumentIds : public ::testing::TestWithParam<std::string> {
 protected:
  vs::Store open_store() {
    if (GetParam() == "sqlite") return vs::Store(tw::testing::open_sqlite_with_tables<vs::sqlite::SqliteStore>(dir_.path() / "v016.sqlite"));
    return vs::Store(vs::EphemeralStore::create());
  }
  tw::testing::TempDir dir_;
};

TEST_P(CollectDocumentIds, ListsOneCollectionOfOneAccount) {
  const vs::Store store = open_store();
  ASSERT_NE(store.backend(), nullptr);
  vs::WriteBatch batch;
  for (uint32_t document : {9u, 0u, 4u, 0xFFFFFFFFu}) put_document_value(batch, 7, 9, 50, document);
  put_document_value(batch, 7, 9, 51, 3);     // another field
  put_document_value(batch, 7, 8, 50, 5);     // another collection
  put_document_value(batch, 7, 10, 50, 6);    // the next collection
  put_document_value(batch, 6, 9, 50, 1);     // another account
  put_document_value(batch, 8, 9, 50, 2);     // the next account
  ASSERT_TRUE(store.commit(batch));

  auto ids = collect_document_ids(store, 7, 9);
  ASSERT_TRUE(ids) << ids.error().to_string();
  EXPECT_EQ(*ids, (Ids{0, 4, 9, 0xFFFFFFFF}));

  auto empty = collect_document_ids(store, 7, 11);  // a collection without documents
  ASSERT_TRUE(empty) << empty.error().to_string();
  EXPECT_TRUE(empty->empty());
  auto none = collect_document_ids(store, 99, 9);  // an account without documents
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_TRUE(none->empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, CollectDocumentIds, ::testing::Values("sqlite", "memory"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// A back end whose scans hand the callback a 3-byte key after the stored
// ones, as a corrupt store could.
class ShortKeyBackend final : public vs::Backend {
 public:
  explicit ShortKeyBackend(std::shared_ptr<vs::Backend> inner) : inner_(std::move(inner)) {}
  vs::StoreKind kind() const override { return inner_->kind(); }
  vs::Result<bool> get_value(uint8_t s, vs::ByteView k, const vs::ValueReader& r) override { return inner_->get_value(s, k, r); }
  vs::Result<bool> exists(uint8_t s, vs::ByteView k) override { return inner_->exists(s, k); }
  vs::Result<int64_t> get_counter(uint8_t s, vs::ByteView k) override { return inner_->get_counter(s, k); }
  vs::Result<void> delete_range(uint8_t s, vs::ByteView l, vs::ByteView u) override { return inner_->delete_range(s, l, u); }
  vs::Result<void> iterate(const vs::ScanRange& range, const vs::IterateCallback& callback) override {
    if (auto r = inner_->iterate(range, callback); !r) return r;
    const vs::Bytes short_key = hex("000001");
    if (auto r = callback(short_key, {}); !r) return std::unexpected(std::move(r.error()));
    return {};
  }
  vs::Result<vs::CommittedIds> write(std::span<const uint32_t> a, std::span<const vs::Operation> ops) override {
    return inner_->write(a, ops);
  }

 private:
  std::shared_ptr<vs::Backend> inner_;
};

TEST(CollectDocumentIdsFailures, AShortKeyFailsAsAnAccountErrorWithoutIds) {
  const vs::Store store(std::make_shared<ShortKeyBackend>(vs::EphemeralStore::create()));
  vs::WriteBatch batch;
  put_document_value(batch, 7, 9, 50, 1);
  ASSERT_TRUE(store.commit(batch));
  auto ids = collect_document_ids(store, 7, 9);
  ASSERT_FALSE(ids);
  EXPECT_EQ(ids.error().error_class(), model::ErrorClass::Account);
  EXPECT_NE(ids.error().message().find("store.data-corruption"), std::string::npos) << ids.error().message();
  // The stored key bytes never reach the message.
  EXPECT_EQ(ids.error().message().find("000001"), std::string::npos) << ids.error().message();
}

TEST(CollectDocumentIdsFailures, AnUnconfiguredStoreIsFatal) {
  auto ids = collect_document_ids(vs::Store(), 7, 9);
  ASSERT_FALSE(ids);
  EXPECT_EQ(ids.error().error_class(), model::ErrorClass::Fatal);
  EXPECT_NE(ids.error().message().find("store.not-configured"), std::string::npos) << ids.error().message();
}

}  // namespace
}  // namespace target_v016::finalize
