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
// Paging reads keep their page size in a PageLimit and their own attempt
// counter, which they reset after every statement that delivered a row, and
// pass both to the same gate (`shrink_or_wait`) with the page size they ask
// for and the smallest one.
//
// REQUIRES: one caller owns a state for the length of one operation.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

namespace v1::store::codec {

// The page size of a paging read.
struct PageLimit {
  enum class Tag : uint8_t {
    Unlimited = 0,  // one statement without a row limit
    Growing = 1,    // a = page size; grows after full pages
    Shrunk = 2,     // a = page size, set by the gate
    Counted = 3,    // a = rows still wanted, b = page size
  };
  Tag tag = Tag::Unlimited;
  uint32_t a = 0;
  uint32_t b = 0;

  static PageLimit unlimited() { return {}; }
  static PageLimit growing(uint32_t page) { return {Tag::Growing, page, 0}; }
  static PageLimit counted(uint32_t rows) { return {Tag::Counted, rows, rows}; }

  // The row limit of the next statement; none for Unlimited.
  std::optional<uint32_t> rows() const;
  // After a full page: a Growing page size is multiplied by 4 (saturating).
  void after_full_page();
  friend bool operator==(const PageLimit&, const PageLimit&) = default;
};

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

  // The gate of paging reads, with `requested` and `minimum` saturated to
  // 32 bits: Unlimited becomes Shrunk `requested`; a page size v (Counted:
  // the smaller of its two values) becomes the smaller of v and (the larger
  // of `minimum` and (the smaller of `requested` and v / 2)), and the answer
  // is RetryNow when v was above `minimum`; otherwise GiveUp once
  // `attempts` is above 23, else RetryAfterWait.
  static Decision decide(PageLimit& page, uint32_t attempts, uint64_t requested, uint64_t minimum);

  // The gate with its wait: true to run the statement again, false to give
  // up. A wait sleeps `delay` of the attempt counter (by default the random
  // back-off) and then counts itself in `attempts`. Throws rt::Cancelled
  // when `st` fires during the sleep.
  static bool shrink_or_wait(PageLimit& page, uint32_t& attempts, uint64_t requested, uint64_t minimum,
                             std::stop_token st = {},
                             const std::function<std::chrono::microseconds(uint32_t)>& delay = {});
};

}  // namespace v1::store::codec
