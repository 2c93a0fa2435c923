#include "v1/smtp/queue/due.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace v1::smtp::queue {
namespace {

QueueName name(const char (&text)[9]) {
  QueueName out{};
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(text[i]);
  return out;
}

RecipientDue recipient(uint8_t status, uint64_t retry, uint64_t notify, std::optional<uint64_t> ttl,
                       const QueueName& queue) {
  return RecipientDue{status, retry, notify, ttl, queue};
}

TEST(EarliestDuePerQueue, PendingRecipientsOnly) {
  const QueueName local = name("local\0\0\0");
  const QueueName remote = name("remote\0\0");
  struct Case {
    std::vector<RecipientDue> recipients;
    std::map<QueueName, uint64_t> due;
  };
  const Case cases[] = {
      // Completed and permanently failed recipients are skipped.
      {{recipient(1, 10, 20, std::nullopt, local), recipient(3, 10, 20, std::nullopt, remote)}, {}},
      // Two pending recipients of one queue: the earlier due time.
      {{recipient(0, 100, 200, std::nullopt, local), recipient(2, 70, 50, std::nullopt, local)}, {{local, 50}}},
      // Pending recipients of two queues: one entry each.
      {{recipient(0, 100, 200, std::nullopt, local), recipient(0, 300, 90, std::nullopt, remote)},
       {{local, 100}, {remote, 90}}},
      // A time to live ending before both due times (created 1000 + 30).
      {{recipient(0, 5000, 6000, 30, local)}, {{local, 1030}}},
      // A time to live ending later changes nothing.
      {{recipient(2, 1500, 6000, 9000, remote)}, {{remote, 1500}}},
  };
  for (const Case& c : cases) EXPECT_EQ(earliest_due_per_queue(1000, c.recipients), c.due);
}

TEST(EarliestDuePerQueue, TimeToLiveBeyondTheLargestTime) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const RecipientDue r = recipient(0, kMax, kMax, kMax, name("q\0\0\0\0\0\0\0"));
  EXPECT_EQ(earliest_due_per_queue(10, std::span(&r, 1)).begin()->second, kMax);
}

}  // namespace
}  // namespace v1::smtp::queue
