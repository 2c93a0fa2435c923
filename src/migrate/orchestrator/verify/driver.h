// One verification pass from start to end: reads what earlier runs left in
// the state database ("accepted_errors", "final_done"), checks that the
// target's blob store opens, records the pass as a run of mode verify, runs
// the body with a progress ticker beside it, and records the outcome (status
// and the three counts) on the run.
//
//   status        when
//   interrupted   the body ended with "interrupted by shutdown request"
//   ok            the body succeeded and every difference is explained
//   failed        otherwise; a body error other than the interruption is
//                 returned after the run row is finished
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>

#include "migrate/orchestrator/steps.h"
#include "migrate/orchestrator/verify/context.h"

namespace migrate::orchestrator::verify {

// The readers and handles a pass works with. REQUIRES: all outlive the call.
struct VerifyHandles {
  model::Source* source = nullptr;
  model::Source* target = nullptr;
  const state::sqlite::StateDb* state = nullptr;
  std::shared_ptr<mapping::Engine> engine;
  ShutdownFlag shutdown;
  // The conversion side of the settings verification (none until the
  // settings conversion exists).
  std::shared_ptr<const SettingsRules> settings_rules = nullptr;
  // The readings of stored values the object comparison needs, given by the
  // commands that wire the stores; none fails the comparison of objects.
  std::shared_ptr<const model::ComparisonRules> comparison = nullptr;
};

// The whole text is an optional "+" or "-" and one or more ASCII digits
// within the signed 64-bit range; anything else is none.
std::optional<int64_t> parse_accepted_errors(std::string_view text);

// {"accounts_checked":N,"mismatches":N,"unexplained":N}
std::string verify_stats_text(uint64_t accounts_checked, uint64_t mismatches, uint64_t unexplained);

std::expected<VerifySummary, RunError> run_verification(VerifySettings settings, const VerifyHandles& handles,
                                                        std::stop_token st = {});

}  // namespace migrate::orchestrator::verify
