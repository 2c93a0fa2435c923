#include "migrate/orchestrator/verify/quota.h"

#include <fmt/format.h>

#include "migrate/orchestrator/verify/account.h"

namespace migrate::orchestrator::verify {

std::expected<void, RunError> check_quota(VerifyShared& shared, uint32_t account_id, MismatchSink& findings,
                                          std::stop_token st) {
  auto usage = retry::with_retry(shared.settings.retry, [&] { return shared.target->quota_usage(account_id); }, st);
  if (!usage) return std::unexpected(RunError::store(std::move(usage.error())));
  if (!*usage) return {};
  const model::QuotaUsage& quota = **usage;
  if (quota.used != quota.computed) {
    findings.push(verify_item(fmt::format("quota usage is {} bytes in the target, but its objects add up to {} bytes: "
                                          "the finalize quota recalculation did not run or the target changed "
                                          "afterwards",
                                          quota.used, quota.computed)));
  }
  for (const auto& kind : quota.kinds) {
    if (kind.stored >= 0 && static_cast<uint64_t>(kind.stored) == kind.counted) continue;
    findings.push(verify_item(fmt::format("the target counts {} {}, but holds {}: the finalize quota recalculation "
                                          "did not run or the target changed afterwards",
                                          kind.stored, kind.name, kind.counted)));
  }
  return {};
}

}  // namespace migrate::orchestrator::verify
