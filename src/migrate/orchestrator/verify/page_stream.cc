#include "migrate/orchestrator/verify/page_stream.h"

#include <fmt/format.h>

#include "model/global.h"

namespace migrate::orchestrator::verify {

void PageStream::load(std::vector<GlobalRecord> page) {
  for (auto& r : page) buffer_.push_back(std::move(r));
}

model::Result<std::optional<GlobalRecord>> PageStream::next_record() {
  if (buffer_.empty()) return std::optional<GlobalRecord>();
  GlobalRecord record = std::move(buffer_.front());
  buffer_.pop_front();
  if (last_ && !(record.key > *last_)) {
    return std::unexpected(
        model::Error::fatal(fmt::format("{} pages are not in ascending order", model::global_group_name(kind_))));
  }
  last_ = record.key;
  return std::optional<GlobalRecord>(std::move(record));
}

}  // namespace migrate::orchestrator::verify
