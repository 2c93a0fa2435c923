// The earliest due time of each delivery queue over the recipients of one
// queued message: the queue events written beside the message. A recipient
// still to be handled (status Scheduled or TemporaryFailure: the status tag's
// lowest bit clear) is due at the earlier of its retry and notify times, and
// no later than the message's creation time plus its time to live when its
// expiry is one. Times are Unix seconds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace v1::smtp::queue {

using QueueName = std::array<uint8_t, 8>;

// What the due-time computation reads of one recipient.
struct RecipientDue {
  uint8_t status = 0;  // 0 Scheduled, 1 Completed, 2 TemporaryFailure, 3 PermanentFailure
  uint64_t retry_due = 0;
  uint64_t notify_due = 0;
  std::optional<uint64_t> expires_ttl;  // none for an expiry counted in attempts
  QueueName queue_name{};
};

// Queue name -> earliest due time of its pending recipients; queues without
// a pending recipient are absent. A creation time plus time to live beyond
// the largest time counts as the largest time.
std::map<QueueName, uint64_t> earliest_due_per_queue(uint64_t created, std::span<const RecipientDue> recipients);

}  // namespace v1::smtp::queue
