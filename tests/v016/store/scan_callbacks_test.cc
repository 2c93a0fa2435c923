#include "v016/store/scan_callbacks.h"

#include <gtest/gtest.h>

#include "error_helpers.h"
#include "platform/hash/xxh3.h"
#include "v016/store/ephemeral_store.h"

namespace v016::store {
namespace {

using testing::context_keys;
using testing::event_name;
using testing::hex;

// Runs a callback over (key, value) records as a scan would.
Result<int> feed(const IterateCallback& cb, const std::vector<std::pair<Bytes, Bytes>>& records) {
  int calls = 0;
  for (const auto& [k, v] : records) {
    ++calls;
    auto r = cb(k, v);
    if (!r) return std::unexpected(std::move(r.error()));
    if (!*r) break;
  }
  return calls;
}

Bytes with_hash_at(std::size_t size, std::size_t at, uint8_t fill) {
  Bytes p(size, 0);
  std::fill(p.begin() + at, p.begin() + at + 32, fill);
  return p;
}

TEST(ScanCallbacksTest, BlobLinks) {
  std::array<uint8_t, 32> h7;
  h7.fill(7);
  Bytes file = with_hash_at(112, 28, 7);
  file[24] = 1;
  Bytes no_file = with_hash_at(112, 28, 7);
  const Bytes key = hex("00000001 0C 32 00000009");

  std::vector<BlobLink> links;
  ASSERT_TRUE(feed(blob_links_closure(12, links), {{key, Archive::pack(file, 0xA0)}, {key, Archive::pack(no_file, 0xA0)}}));
  EXPECT_EQ(links, (std::vector<BlobLink>{{9, 12, h7}}));

  links.clear();
  ASSERT_TRUE(feed(blob_links_closure(5, links), {{key, Archive::pack(with_hash_at(128, 8, 7), 0xA0)}}));
  ASSERT_TRUE(feed(blob_links_closure(0, links), {{key, Archive::pack(with_hash_at(72, 16, 7), 0xA0)}}));
  ASSERT_TRUE(feed(blob_links_closure(1, links), {{key, Archive::pack(Bytes(4, 0), 0xA0)}}));
  EXPECT_EQ(links, (std::vector<BlobLink>{{9, 5, h7}, {9, 0, h7}}));

  auto bad = feed(blob_links_closure(5, links), {{key, Archive::pack(Bytes(127, 0), 0xA0)}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(event_name(bad.error()), "store.data-corruption");
  auto short_key = feed(blob_links_closure(5, links), {{hex("0102"), Archive::pack(Bytes(128, 0), 0xA0)}});
  ASSERT_FALSE(short_key);
  EXPECT_EQ(context_keys(short_key.error()), (std::vector<std::string>{"causedBy", "value"}));
}

TEST(ScanCallbacksTest, AccessGrants) {
  std::set<uint32_t> grantees;
  std::vector<AccessGrant> grants;
  ASSERT_TRUE(feed(acl_grants_closure(2, grantees, grants), {
                                                                {hex("00000009 00000002 C8 00000005"), {}},
                                                                {hex("00000008 00000003 01 00000005"), {}},
                                                                {hex("00000008 00000003"), {}},
                                                            }));
  EXPECT_EQ(grants, (std::vector<AccessGrant>{{9, 0, 2, 5, 14}}));
  EXPECT_EQ(grantees, (std::set<uint32_t>{9}));

  auto eight = feed(acl_grants_closure(2, grantees, grants), {{hex("00000007 00000002"), {}}});
  ASSERT_FALSE(eight);
  EXPECT_EQ(context_keys(eight.error()), (std::vector<std::string>{"causedBy"}));
  EXPECT_TRUE(grantees.contains(7));
  auto twelve = feed(acl_grants_closure(2, grantees, grants), {{hex("00000007 00000002 01 000000"), {}}});
  ASSERT_FALSE(twelve);
  EXPECT_EQ(context_keys(twelve.error()), (std::vector<std::string>{"causedBy", "value"}));
  auto seven = feed(acl_grants_closure(2, grantees, grants), {{hex("00000007 000000"), {}}});
  ASSERT_FALSE(seven);
  EXPECT_EQ(event_name(seven.error()), "store.data-corruption");
}

TEST(ScanCallbacksTest, AclQueryScansEveryGrant) {
  Store store(EphemeralStore::create());
  WriteBatch b;
  b.with_account_id(2).with_collection(1).with_document_id(4).set(ValueClass::Acl{9}, {1});
  b.with_account_id(3).set(ValueClass::Acl{9}, {1});
  ASSERT_TRUE(store.commit(b));
  std::set<uint32_t> grantees;
  std::vector<AccessGrant> grants;
  ASSERT_TRUE(acl_query(store, 2, grantees, grants));
  EXPECT_EQ(grants, (std::vector<AccessGrant>{{9, 0, 2, 4, 1}}));
}

TEST(ScanCallbacksTest, NodeIdLeases) {
  std::vector<NodeIdLease> leases;
  const Bytes value = hex("0000000000000064 6E6F6465");  // lease 100, name "node"
  ASSERT_TRUE(feed(named_id_closure(150, leases), {
                                                      {hex("FFFFFFFF 0003"), value},
                                                      {hex("FFFFFFFF 0004"), hex("0000000000000064")},
                                                      {hex("FFFFFFFF 0005"), hex("00000000000000C8 6E")},
                                                      {hex("FFFFFFFF 0006"), hex("0000000000000001 FF")},
                                                      {hex("FFFFFFFF 00"), value},
                                                  }));
  ASSERT_EQ(leases.size(), 2u);
  EXPECT_EQ(leases[0], (NodeIdLease{"node", 100, 50, platform::hash::xxh3_64(value), 3}));
  EXPECT_EQ(leases[1].age, 0u);
  EXPECT_EQ(leases[1].node_id, 5);
}

TEST(ScanCallbacksTest, DocumentSet) {
  Store store(EphemeralStore::create());
  WriteBatch b;
  b.with_account_id(1).with_collection(2);
  for (uint32_t d : {4u, 5u, 6u, 70000u, 70001u}) b.with_document_id(d).set(ValueClass::Property{50}, {1});
  ASSERT_TRUE(store.commit(b));
  auto found = document_set(store, 1, 2, {5, 70000, 99});
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (std::set<uint32_t>{5, 70000}));
  EXPECT_TRUE(document_set(store, 1, 2, {})->empty());
}

TEST(ScanCallbacksTest, SearchIndexEntries) {
  // An empty term index under the global entry 7 of index 2.
  Bytes empty(16, 0);
  empty[8] = 0xF8;
  empty[9] = empty[10] = empty[11] = 0xFF;
  std::vector<WriteBatch> batches;
  ASSERT_TRUE(feed(search_index_closure(2, batches), {{hex("82 0000000000000007"), Archive::pack(empty, 0xA0)}}));
  ASSERT_EQ(batches.size(), 1u);
  ASSERT_EQ(batches[0].ops().size(), 1u);
  const auto& op = std::get<Operation::Value>(batches[0].ops()[0].v);
  EXPECT_EQ(ValueKey::serialize_key(op.cls, 0, 0, 0), hex("82 0000000000000007"));

  auto bad = feed(search_index_closure(2, batches), {{hex("82 07"), Archive::pack(empty, 0xA0)}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(batches.size(), 1u);
}

}  // namespace
}  // namespace v016::store
