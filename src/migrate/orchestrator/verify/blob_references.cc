#include "migrate/orchestrator/verify/blob_references.h"

#include <fmt/format.h>

namespace migrate::orchestrator::verify {

std::expected<std::vector<BlobOutcome>, model::Error> check_blob_references(const retry::RetryPolicy& policy,
                                                                           model::Source& store,
                                                                           const std::vector<model::BlobHash>& hashes,
                                                                           uint64_t allowance, std::stop_token st) {
  std::vector<BlobOutcome> outcomes;
  outcomes.reserve(hashes.size());
  uint64_t errors = 0;
  for (const auto& hash : hashes) {
    const std::vector<model::BlobHash> one{hash};
    auto answer = retry::with_retry(policy, [&] { return store.blobs_exist(one); }, st);
    if (answer && answer->empty()) {
      answer = std::unexpected(
          model::Error::account(fmt::format("no existence answer for blob {}", model::blob_hash_hex(hash))));
    }
    if (answer) {
      outcomes.emplace_back(static_cast<bool>(answer->front()));
      continue;
    }
    ++errors;
    if (answer.error().error_class() != model::ErrorClass::Transient || errors > allowance) {
      return std::unexpected(std::move(answer.error()));
    }
    outcomes.emplace_back(std::move(answer.error()));
  }
  return outcomes;
}

}  // namespace migrate::orchestrator::verify
