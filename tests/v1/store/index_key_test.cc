#include "v1/store/index_key.h"

#include <gtest/gtest.h>

namespace v1::store {
namespace {

TEST(IndexKey, Layout) {
  const Bytes indexed{0x61, 0x62};
  Bytes out{0xEE};
  IndexKey{1, 2, 3, indexed, 4}.serialize(out);
  EXPECT_EQ(out, (Bytes{0xEE, 0, 0, 0, 1, 2, 3, 0x61, 0x62, 0, 0, 0, 4}));
  Bytes empty;
  IndexKey{1, 2, 3, {}, 4}.serialize(empty);
  EXPECT_EQ(empty.size(), 10u);
}

}  // namespace
}  // namespace v1::store
