// The record stream of one kind of global data, read page by page: hands the
// records out one at a time and refuses a record whose key does not follow
// the previous one, across page boundaries too.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "model/global.h"
#include "model/result.h"
#include "platform/json/json.h"

namespace migrate::orchestrator::verify {

// Ordered by sub-kind, then id, then the bytes (unsigned, a prefix first).
struct RecordKey {
  uint8_t sub_kind = 0;
  uint64_t id = 0;
  std::vector<uint8_t> bytes;
  friend auto operator<=>(const RecordKey&, const RecordKey&) = default;
  friend bool operator==(const RecordKey&, const RecordKey&) = default;
};

struct GlobalRecord {
  RecordKey key;
  platform::json::Json payload;
};

class PageStream {
 public:
  explicit PageStream(model::GlobalGroup kind) : kind_(kind) {}

  // Appends one page of records to the buffer.
  void load(std::vector<GlobalRecord> page);

  // The next record; none when the buffer is empty; the fatal error
  // "{kind} pages are not in ascending order" when its key does not follow
  // the previous record's.
  model::Result<std::optional<GlobalRecord>> next_record();

 private:
  std::deque<GlobalRecord> buffer_;
  std::optional<RecordKey> last_;
  model::GlobalGroup kind_;
};

}  // namespace migrate::orchestrator::verify
