// The steps of a run that other parts of the orchestrator provide: the
// settings copy and the check of its blob references, the global data copy,
// the account job, verification and the spam model check. The pass driver
// and the run loop call them through this interface. The account task is
// the account job, the settings copy and its blob reference check are the
// settings pass (settings_copy/), verification is verify/, the stock spam
// tag search is the settings conversion's (through settings_converter.h),
// the spam model copy and its check is spam_model_copy.h. The global data
// copy stands in for a step that is not yet available: when the run selects
// one of its categories it fails with a fatal "not yet available" error, so
// that no run is recorded as done with a step missing; when it selects none,
// it has no work and succeeds.
#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>
#include <string_view>
#include <vector>

#include "model/category.h"
#include "migrate/orchestrator/account_work.h"
#include "migrate/orchestrator/settings_copy/blob_objects.h"
#include "migrate/orchestrator/run_error.h"
#include "model/source.h"
#include "rt/semaphore.h"
#include "state/enums.h"

namespace migrate::orchestrator {

class Context;

// What the settings copy hands to the check of blob references: the
// converted objects that refer to a blob, not yet written.
struct SettingsOutcome {
  settings_copy::BlobObjects blob_objects;
};

namespace verify {

struct VerifySummary {
  int64_t run_id = 0;
  uint64_t accounts_checked = 0;
  uint64_t mismatches = 0;
  uint64_t unexplained = 0;
  state::RunStatus status = state::RunStatus::Ok;
};

}  // namespace verify

class PassSteps {
 public:
  virtual ~PassSteps() = default;

  virtual std::expected<SettingsOutcome, RunError> copy_settings(Context& ctx, bool removals_held,
                                                                 std::stop_token st);
  virtual std::expected<void, RunError> check_blob_references(Context& ctx, const SettingsOutcome& outcome,
                                                              std::stop_token st);
  virtual std::expected<void, RunError> copy_global_data(Context& ctx, bool final, std::stop_token st);
  // One account job; `permit` is its write slot, held until the job ends.
  virtual std::expected<void, RunError> account_task(Context& ctx, account::AccountWork work, rt::Permit permit,
                                                     std::stop_token st);
  virtual std::expected<verify::VerifySummary, RunError> verify(Context& ctx, model::Source& reader,
                                                                std::stop_token st);
  // Copies the spam model into the target and checks it through `reader`;
  // the number of spam model differences recorded as report rows.
  virtual std::expected<uint64_t, RunError> verify_spam_model(Context& ctx, model::Source& reader,
                                                              std::stop_token st);
  // The stock spam filter tags (kind SpamTag) the converted settings lack.
  virtual std::expected<std::vector<model::RegistryObject>, RunError> missing_stock_spam_tags(
      Context& ctx, const std::vector<model::RegistryObject>& source);
};

}  // namespace migrate::orchestrator
