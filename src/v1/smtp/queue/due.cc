#include "v1/smtp/queue/due.h"

#include <algorithm>
#include <limits>

namespace v1::smtp::queue {

std::map<QueueName, uint64_t> earliest_due_per_queue(uint64_t created, std::span<const RecipientDue> recipients) {
  std::map<QueueName, uint64_t> out;
  for (const RecipientDue& r : recipients) {
    if (r.status & 1) continue;
    uint64_t due = std::min(r.retry_due, r.notify_due);
    if (r.expires_ttl) {
      uint64_t expires = 0;
      if (__builtin_add_overflow(created, *r.expires_ttl, &expires)) expires = std::numeric_limits<uint64_t>::max();
      due = std::min(due, expires);
    }
    auto [it, inserted] = out.try_emplace(r.queue_name, due);
    if (!inserted) it->second = std::min(it->second, due);
  }
  return out;
}

}  // namespace v1::smtp::queue
