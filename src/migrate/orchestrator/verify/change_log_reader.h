// A forward-only reader over the change-log rows of one account and one
// change-log kind in one source, up to a fixed highest change id. `next`
// shows the front row without taking it; when the buffer is empty it first
// fetches one page under the retry policy. The owner takes rows off the
// front of `rows` itself once it has used them.
//
// A page that brings nothing new (empty, or whose last change id is not
// above `from`) ends the reading quietly. A failed fetch leaves the reader
// as it was, so a later `next` reads again from the same `from`.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <stop_token>

#include "migrate/orchestrator/retry.h"
#include "migrate/orchestrator/run_error.h"
#include "model/source.h"

namespace migrate::orchestrator::verify::log {

struct ChangeLogReader {
  // REQUIRES: outlives the reader.
  model::Source* source = nullptr;
  uint32_t account_id = 0;
  model::LogKind collection = model::LogKind::Email;
  // Only rows above `from` are read; `from` moves to the last change id of
  // every page taken. `to` is the highest change id read and never changes.
  uint64_t from = 0;
  uint64_t to = 0;
  // Rows asked for per read; at least 1.
  uint64_t page_limit = 1;
  retry::RetryPolicy policy;
  std::deque<model::LogRow> rows;
  bool exhausted = false;

  // The front row (valid until `rows` changes), nullptr when the log has no
  // further row, or the error of the read the retry gave up on.
  std::expected<const model::LogRow*, RunError> next(std::stop_token st = {});
};

}  // namespace migrate::orchestrator::verify::log
