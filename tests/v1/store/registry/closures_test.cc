// The per-row steps of registry scans: linked objects, index lookups and
// access grants, fed rows directly.
#include <gtest/gtest.h>

#include "v1/store/error_helpers.h"
#include "v1/store/query/acl/acl_grants.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/registry.h"

namespace v1::store {
namespace {

using namespace v1::store::testing;

Bytes link_key(uint16_t referrer_kind, uint64_t referrer_id) {
  return ValueKey{0, 0, 0, RegistryClass{RegistryLink{37, 5, referrer_kind, referrer_id}}}.serialize();
}

TEST(LinkedObjectsClosureTest, ReadsReferrersAndRefusesUnknownKinds) {
  std::vector<registry::LinkedObject> out;
  const ScanFn fn = registry::linked_objects_closure(out);
  EXPECT_TRUE(fn(link_key(123, 9), {}).value());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (registry::LinkedObject{9, v1::registry::ObjectType(123)}));
  const Bytes bad = link_key(124, 9);
  auto refused = fn(bad, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(event_name(refused.error()), "registry.deserialization-error");
  EXPECT_EQ(context_keys(refused.error()), (std::vector<std::string>{"causedBy", "key"}));
  EXPECT_EQ(bytes_of(refused.error(), trc::Key::Key), bad);
  auto short_key = fn(Bytes(20, 0), {});
  ASSERT_FALSE(short_key);
  EXPECT_EQ(event_name(short_key.error()), "store.data-corruption");
}

TEST(IndexLookupClosureTest, KeepsTheMostPreferredCandidateWhateverTheRowOrder) {
  const std::vector<Bytes> candidates{{1}, {2}, {3}};
  for (bool reversed : {false, true}) {
    std::optional<registry::IndexMatch> match;
    const ScanFn fn = registry::index_lookup_closure(candidates, match);
    std::vector<std::pair<Bytes, Bytes>> rows{{{2}, registry::object_reference(0, 22)},
                                              {{3}, registry::object_reference(0, 33)},
                                              {{9}, registry::object_reference(0, 99)}};
    if (reversed) std::reverse(rows.begin(), rows.end());
    for (const auto& [k, v] : rows) ASSERT_TRUE(fn(k, v));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->position, 1u);
    EXPECT_EQ(match->id, 22u);
  }
  std::optional<registry::IndexMatch> none;
  const ScanFn fn = registry::index_lookup_closure(candidates, none);
  EXPECT_TRUE(fn(Bytes{7}, registry::object_reference(0, 1)));
  EXPECT_FALSE(none);
  auto bad = fn(Bytes{1}, Bytes{0x00, 0x7C, 0, 0, 0, 0, 0, 0, 0, 1});
  ASSERT_FALSE(bad);
  EXPECT_EQ(event_name(bad.error()), "registry.deserialization-error");
}

TEST(GrantsClosureTest, KeepsTheOwnersEntries) {
  std::vector<query::acl::AclGrant> out;
  const ScanFn fn = query::acl::grants_closure(2, out);
  const Bytes perms{0, 0, 0, 0, 0, 0, 0, 7};
  // Another owner's 8-byte entry is skipped; the owner's is corrupt.
  EXPECT_TRUE(fn(Bytes{0, 0, 0, 1, 0, 0, 0, 3}, perms).value());
  auto exact8 = fn(Bytes{0, 0, 0, 1, 0, 0, 0, 2}, perms);
  ASSERT_FALSE(exact8);
  EXPECT_EQ(context_keys(exact8.error()), (std::vector<std::string>{"causedBy"}));
  EXPECT_TRUE(fn(Bytes{0, 0, 0, 1, 0, 0, 0, 2, 200, 0, 0, 0, 9}, perms).value());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (query::acl::AclGrant{1, 2, 15, 9, 7}));
  for (std::size_t n : {7u, 9u}) {
    auto bad = fn(Bytes{0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 9}, Bytes(n, 0));
    ASSERT_FALSE(bad);
    EXPECT_EQ(event_name(bad.error()), "store.data-corruption");
  }
  EXPECT_FALSE(fn(Bytes{0, 0, 0, 1, 0, 0, 0, 2, 1, 0}, perms));
  EXPECT_FALSE(fn(Bytes{0, 0, 0, 1, 0, 0}, perms));
}

}  // namespace
}  // namespace v1::store
