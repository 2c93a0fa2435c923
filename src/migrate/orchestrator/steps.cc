#include "migrate/orchestrator/steps.h"

#include "migrate/orchestrator/job/account_job.h"

#include "platform/log/log.h"

namespace migrate::orchestrator {

// The stand-ins of steps still to come fail, so that no run is recorded as
// done with a step missing.
std::expected<SettingsOutcome, RunError> PassSteps::copy_settings(Context&, bool, std::stop_token) {
  return std::unexpected(RunError::store(model::Error::fatal("the settings copy is not yet available")));
}

std::expected<void, RunError> PassSteps::check_blob_references(Context&, const SettingsOutcome&, std::stop_token) {
  return std::unexpected(
      RunError::store(model::Error::fatal("the blob reference check of the settings is not yet available")));
}

std::expected<void, RunError> PassSteps::copy_global_data(Context&, bool, std::stop_token) {
  return std::unexpected(RunError::store(model::Error::fatal("the global data copy is not yet available")));
}

// The account job holds its write slot until it ends.
std::expected<void, RunError> PassSteps::account_task(Context& ctx, account::AccountWork work, rt::Permit permit,
                                                      std::stop_token st) {
  auto result = job::run_account(ctx, std::move(work), st);
  permit.release();
  return result;
}

// Until verification exists its stand-in reports a failed verification, so
// that no final run can be marked done without one.
std::expected<verify::VerifySummary, RunError> PassSteps::verify(Context&, model::Source&, std::stop_token) {
  TW_DEBUG("migrate::orchestrator::verify", "verification not yet available; counted as failed");
  verify::VerifySummary summary;
  summary.status = state::RunStatus::Failed;
  return summary;
}

std::expected<uint64_t, RunError> PassSteps::verify_spam_model(Context&, model::Source&, std::stop_token) {
  return std::unexpected(RunError::store(model::Error::fatal("the spam model check is not yet available")));
}

std::expected<std::vector<model::RegistryObject>, RunError> PassSteps::missing_stock_spam_tags(
    Context&, const std::vector<model::RegistryObject>&) {
  return std::unexpected(RunError::store(model::Error::fatal("the stock spam tag search is not yet available")));
}

}  // namespace migrate::orchestrator
