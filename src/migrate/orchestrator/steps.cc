#include "migrate/orchestrator/steps.h"

#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/verify/driver.h"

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

// The verification that concludes a final run or a rollback: a sample of 1
// percent of the accounts (at least 16), read from the run's source and the
// target reader given.
std::expected<verify::VerifySummary, RunError> PassSteps::verify(Context& ctx, model::Source& reader,
                                                                std::stop_token st) {
  verify::VerifySettings settings;
  settings.retry = ctx.settings.retry;
  if (ctx.settings.progress_interval.count() > 0) settings.progress_interval = ctx.settings.progress_interval;
  settings.run = ctx.settings;
  settings.categories = ctx.settings.categories;
  settings.sample_percent = 1;
  settings.final_run = true;
  verify::VerifyHandles handles{ctx.source.get(), &reader, ctx.state.get(), ctx.engine, ctx.shutdown};
  return verify::run_verification(std::move(settings), handles, st);
}

std::expected<uint64_t, RunError> PassSteps::verify_spam_model(Context&, model::Source&, std::stop_token) {
  return std::unexpected(RunError::store(model::Error::fatal("the spam model check is not yet available")));
}

std::expected<std::vector<model::RegistryObject>, RunError> PassSteps::missing_stock_spam_tags(
    Context&, const std::vector<model::RegistryObject>&) {
  return std::unexpected(RunError::store(model::Error::fatal("the stock spam tag search is not yet available")));
}

}  // namespace migrate::orchestrator
