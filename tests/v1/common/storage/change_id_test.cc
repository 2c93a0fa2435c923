#include "v1/common/storage/change_id.h"

#include <gtest/gtest.h>

namespace v1::common::storage {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

TEST(ChangeId, Layout) {
  struct Case {
    system_clock::time_point now;
    std::uint64_t sequence;
    std::uint32_t node;
    std::uint64_t id;
  };
  const Case cases[] = {
      // 1.5 s after the epoch of change ids: 1500 ms, sequence 0x234, node 5.
      {system_clock::time_point(seconds(1632280001) + milliseconds(500)), 0x1234, 5,
       (std::uint64_t{1500} << 21) | (0x234 << 9) | 5},
      {system_clock::time_point(seconds(1632280000)), 0xFFF, 511, 0x1FFFFF},
      {system_clock::time_point(seconds(1632279999)), 7, 1, 0},
      {system_clock::time_point(seconds(0)), 7, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(change_id_at(c.now, c.sequence, c.node), c.id) << c.id;
}

TEST(ChangeId, NodeIdAndSequence) {
  EXPECT_EQ(node_id(), 1u);
  EXPECT_FALSE(set_node_id(512));
  EXPECT_EQ(node_id(), 1u);
  ASSERT_TRUE(set_node_id(300));
  const std::uint64_t a = make_change_id();
  const std::uint64_t b = make_change_id();
  EXPECT_EQ(a & 0x1FF, 300u);
  EXPECT_EQ(((b >> 9) & 0xFFF), (((a >> 9) + 1) & 0xFFF));
  EXPECT_GT(a >> 21, 0u);
  set_node_id(1);
}

TEST(ChangeId, TimeOrderedIdsShareTheSequence) {
  const std::uint64_t a = make_change_id();
  const std::uint64_t b = time_ordered_id();
  const std::uint64_t c = make_change_id();
  EXPECT_EQ(((b >> 9) & 0xFFF), (((a >> 9) + 1) & 0xFFF));
  EXPECT_EQ(((c >> 9) & 0xFFF), (((b >> 9) + 1) & 0xFFF));
  EXPECT_EQ(b & 0x1FF, node_id());
  EXPECT_LE(a >> 21, b >> 21);
}

}  // namespace
}  // namespace v1::common::storage
