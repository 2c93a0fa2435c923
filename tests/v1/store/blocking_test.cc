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

TEST(Blocking, AJobThatThrowsIsAThreadErrorAndThePoolStaysUsable) {
  rt::Semaphore pool(2);
  auto r = run_on_store_pool(pool, []() -> Result<int> { throw std::runtime_error("boom"); });
  ASSERT_FALSE(r);
  EXPECT_EQ(testing::event_name(r.error()), "server.thread-error");
  EXPECT_EQ(testing::text_of(r.error(), trc::Key::Reason), "channel closed");
  EXPECT_EQ(*run_on_store_pool(pool, []() -> Result<int> { return 3; }), 3);
}

}  // namespace
}  // namespace v1::store
