// Folding change lists into the changed documents of a collection.
#include <gtest/gtest.h>

#include <vector>

#include "model/changed_ids.h"

namespace model {
namespace {

TEST(ChangedIds, KeepsFirstKindAndUpdatesLastByLowHalf) {
  ChangedIds changed;
  const std::vector<uint64_t> inserted{5, (uint64_t{3} << 32) | 6};
  const std::vector<uint64_t> updated{6};
  const std::vector<uint64_t> deleted{(uint64_t{9} << 32) | 5};
  changed.merge(inserted, ChangeKind::Inserted);
  changed.merge(updated, ChangeKind::Updated);
  changed.merge(deleted, ChangeKind::Deleted);
  ASSERT_EQ(changed.ids.size(), 2u);
  EXPECT_EQ(changed.ids.at(5), (ChangedIds::Kinds{ChangeKind::Inserted, ChangeKind::Deleted}));
  EXPECT_EQ(changed.ids.at(6), (ChangedIds::Kinds{ChangeKind::Inserted, ChangeKind::Updated}));
}

}  // namespace
}  // namespace model
