#include "migrate/orchestrator/verify/blob_references.h"

#include <fmt/format.h>

#include <optional>

#include "rt/ordered_window.h"

namespace migrate::orchestrator::verify {

std::expected<std::vector<BlobOutcome>, model::Error> check_blob_references(const retry::RetryPolicy& policy,
                                                                           model::Source& store,
                                                                           const std::vector<model::BlobHash>& hashes,
                                                                           uint64_t allowance, std::stop_token st) {
  std::vector<BlobOutcome> outcomes;
  outcomes.reserve(hashes.size());
  uint64_t errors = 0;
  std::optional<model::Error> ended;
  auto lookup = [&](std::size_t i) -> model::Result<bool> {
    const std::vector<model::BlobHash> one{hashes[i]};
    auto answer = retry::with_retry(policy, [&] { return store.blobs_exist(one); }, st);
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (answer->empty()) {
      return std::unexpected(
          model::Error::account(fmt::format("no existence answer for blob {}", model::blob_hash_hex(hashes[i]))));
    }
    return static_cast<bool>(answer->front());
  };
  auto deliver = [&](std::size_t, model::Result<bool> answer) {
    if (answer) {
      outcomes.emplace_back(*answer);
      return true;
    }
    ++errors;
    if (answer.error().error_class() != model::ErrorClass::Transient || errors > allowance) {
      ended = std::move(answer.error());
      return false;
    }
    outcomes.emplace_back(std::move(answer.error()));
    return true;
  };
  rt::run_ordered_window(hashes.size(), kBlobLookupsInFlight, lookup, deliver);
  if (ended) return std::unexpected(std::move(*ended));
  return outcomes;
}

}  // namespace migrate::orchestrator::verify
