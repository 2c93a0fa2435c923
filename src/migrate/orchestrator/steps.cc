#include "migrate/orchestrator/steps.h"

#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/settings_copy/copy_settings.h"
#include "migrate/orchestrator/settings_copy/write_blob_objects.h"
#include "migrate/orchestrator/spam_model_copy.h"
#include "migrate/orchestrator/verify/driver.h"
#include "migrate/orchestrator/verify/settings_rules.h"
#include "migrate/orchestrator/settings_converter.h"

#include "platform/log/log.h"

namespace migrate::orchestrator {

std::expected<SettingsOutcome, RunError> PassSteps::copy_settings(Context& ctx, bool removals_held,
                                                                  std::stop_token st) {
  auto blob_objects = settings_copy::copy_settings(ctx, removals_held, st);
  if (!blob_objects) return std::unexpected(std::move(blob_objects.error()));
  return SettingsOutcome{std::move(*blob_objects)};
}

std::expected<void, RunError> PassSteps::check_blob_references(Context& ctx, const SettingsOutcome& outcome,
                                                               std::stop_token st) {
  return settings_copy::write_blob_objects(ctx, outcome.blob_objects, st);
}

namespace {

using Cat = model::Category;

// The categories whose data the global data copy handles; the spam model is
// the spam model copy's alone (verify_spam_model).
constexpr model::CategorySet kGlobalCopyCategories =
    Cat(Cat::Telemetry).bit() | Cat(Cat::Queue).bit() | Cat(Cat::Tasks).bit();

}  // namespace

// The stand-ins of steps still to come fail, so that no run is recorded as
// done with a step missing. A run that selects none of a step's categories
// gives that step no work, so it succeeds without doing anything.

std::expected<void, RunError> PassSteps::copy_global_data(Context& ctx, bool, std::stop_token) {
  if ((ctx.settings.categories & kGlobalCopyCategories) == 0) return {};
  return std::unexpected(RunError::store(model::Error::fatal("the global data copy is not yet available")));
}

// The account job holds its write slot until it ends.
std::expected<void, RunError> PassSteps::account_task(Context& ctx, account::AccountWork work, rt::Permit permit,
                                                      std::stop_token st) {
  auto result = job::run_account(ctx, std::move(work), st);
  permit.release();
  return result;
}

// The verification that concludes a final run or a rollback: every account
// with --verify-full, otherwise a sample of 1 percent of the accounts plus
// every account changed since the last run (at least 16), read from the
// run's source and the target reader given.
std::expected<verify::VerifySummary, RunError> PassSteps::verify(Context& ctx, model::Source& reader,
                                                                std::stop_token st) {
  verify::VerifySettings settings;
  settings.retry = ctx.settings.retry;
  if (ctx.settings.progress_interval.count() > 0) settings.progress_interval = ctx.settings.progress_interval;
  settings.run = ctx.settings;
  settings.categories = ctx.settings.categories;
  settings.full = ctx.settings.verify_full;
  settings.sample_percent = 1;
  settings.min_accounts = 16;
  settings.final_run = true;
  verify::VerifyHandles handles{ctx.source.get(), &reader, ctx.state.get(), ctx.engine, ctx.shutdown,
                                verify::settings_rules_of(ctx.engine), ctx.comparison};
  return verify::run_verification(std::move(settings), handles, st);
}

// Copies the spam model into the target and checks it through the target
// reader.
std::expected<uint64_t, RunError> PassSteps::verify_spam_model(Context& ctx, model::Source& reader,
                                                               std::stop_token st) {
  return spam::copy_spam_model(ctx, reader, st);
}

std::expected<std::vector<model::RegistryObject>, RunError> PassSteps::missing_stock_spam_tags(
    Context& ctx, const std::vector<model::RegistryObject>& source) {
  const SettingsConverter* settings = settings_converter_of(ctx.engine.get());
  if (settings == nullptr)
    return std::unexpected(
        RunError::store(model::Error::fatal("the stock spam tag search needs the run's mapping engine")));
  return settings->missing_stock_spam_tags(source);
}

}  // namespace migrate::orchestrator
