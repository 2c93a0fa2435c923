#include "model/source.h"

namespace model {

Result<ChangeCounters> Source::change_counters(uint32_t /*account_id*/, uint64_t account_counter) {
  ChangeCounters out;
  out.fill(account_counter);
  return out;
}

Result<std::vector<bool>> Source::blobs_exist(const std::vector<BlobHash>& hashes) {
  std::vector<bool> answers;
  answers.reserve(hashes.size());
  for (const auto& hash : hashes) {
    auto blob = read_blob(hash);
    if (!blob) return std::unexpected(std::move(blob.error()));
    answers.push_back(blob->has_value());
  }
  return answers;
}

}  // namespace model
