#include <gtest/gtest.h>

#include <stdexcept>

#include "error_helpers.h"
#include "v1/store/blocking.h"

namespace v1::store {
namespace {

TEST(Blocking, RunsUnderAPermit) {
  rt::Semaphore permits(1);
  auto r = run_blocking(permits, [&]() -> Result<int> {
    EXPECT_FALSE(permits.try_acquire(1).has_value());  // the permit is held
    return 7;
  });
  EXPECT_EQ(*r, 7);
  permits.close();
  auto closed = run_blocking(permits, []() -> Result<int> { return 1; });
  ASSERT_FALSE(closed);
  EXPECT_EQ(testing::event_name(closed.error()), "server.thread-error");
  EXPECT_EQ(testing::text_of(closed.error(), trc::Key::Reason), "semaphore closed");
}

TEST(Blocking, AJobThatThrowsReachesTheCallerAndThePoolStaysUsable) {
  // A throw is a programming error, not a store error: it is not turned into
  // "server.thread-error", and the permit is given back on the way out.
  rt::Semaphore pool(1);
  EXPECT_THROW(run_on_store_pool(pool, []() -> Result<int> { throw std::logic_error("boom"); }), std::logic_error);
  EXPECT_EQ(pool.available_permits(), 1u);
  EXPECT_EQ(*run_on_store_pool(pool, []() -> Result<int> { return 3; }), 3);
  pool.close();
  auto closed = run_on_store_pool(pool, []() -> Result<int> { return 1; });
  ASSERT_FALSE(closed);
  EXPECT_EQ(testing::text_of(closed.error(), trc::Key::Reason), "channel closed");
}

}  // namespace
}  // namespace v1::store
