// RetryState: the retry gate of statements that work on a bounded number of
// rows at a time (the range deletes of the network SQL back ends). After a
// failed statement the gate first shrinks the row limit of the next one, so
// that a statement that was too large is retried at once with less work;
// once the limit cannot shrink any more it waits with randomised back-off
// (v1/store/codec/retry_delay.h), and after 24 waits it gives up.
//
// From limit 1000 and minimum 10 the answers are: 500, 250, 125, 62, 31, 15,
// 10 without waiting, then 24 waits with 10 rows, then give up.
//
// REQUIRES: one caller owns a state for the length of one operation.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>

namespace v1::store::codec {

struct RetryState {
  // The row limit of the next statement; none until the first failure.
  std::optional<uint64_t> limit;
  // The limit after the first failure when `limit` is none.
  uint64_t initial = 1000;
  // The smallest limit the gate shrinks to.
  uint64_t minimum = 10;
  // Waits done so far; never reset.
  uint32_t attempts = 0;

  // What the gate answers to one failure, decided without waiting.
  enum class Decision : uint8_t { RetryNow, RetryAfterWait, GiveUp };

  // Applies the limit steps (none -> initial; above minimum -> half, at least
  // minimum) and answers RetryNow; at or below the minimum answers
  // RetryAfterWait, or GiveUp once `attempts` is above 23. Does not count
  // the wait: `wait` does that after sleeping.
  Decision decide();

  // The gate: true to run the statement again now with `limit`, false to
  // give up (the caller then fails with its statement's error). Sleeps the
  // random back-off when the limit is at its minimum, then counts the wait.
  // Throws rt::Cancelled when `st` fires during the sleep; `attempts` is then
  // unchanged.
  bool wait(std::stop_token st = {});
};

}  // namespace v1::store::codec
