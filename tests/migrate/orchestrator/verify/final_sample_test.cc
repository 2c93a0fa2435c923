// The verification that concludes a final run: with --verify-full every
// account, otherwise 1 percent of the accounts plus every account changed
// since the last run, topped up to at least 16.
#include <gtest/gtest.h>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/fakes.h"
#include "migrate/orchestrator/steps.h"
#include "migrate/orchestrator/verify/sample.h"
#include "migrate/orchestrator/verify/verify_fakes.h"

namespace {

using namespace migrate::orchestrator;
using test_support::VerifyFakeSource;

constexpr uint32_t kFinalSampleAccounts = 40;

struct FinalVerifyRig {
  tw::testing::TempDir dir;
  std::shared_ptr<state::sqlite::StateDb> state = tw::testing::open_state(dir);
  std::shared_ptr<VerifyFakeSource> source = std::make_shared<VerifyFakeSource>();
  VerifyFakeSource target;

  FinalVerifyRig() {
    for (uint32_t id = 1; id <= kFinalSampleAccounts; ++id) source->account_list.push_back({0, id});
    target.account_list = source->account_list;
  }

  // Starts the final run; the accounts `changed` are caught up after its
  // start, so they count as changed since the last run.
  std::shared_ptr<Context> final_run(bool verify_full, uint32_t changed_from) {
    RunSettings settings = tw::testing::test_settings();
    settings.mode = state::RunMode::Final;
    settings.categories = model::Category(model::Category::Mail).bit();
    settings.verify_full = verify_full;
    auto started = state->start_run(settings.mode).await_reply();
    if (!started) throw std::runtime_error(started.error().to_string());
    Context::Handles handles{source, std::make_shared<tw::testing::FakeTarget>(), state, ShutdownFlag(),
                             std::make_shared<PassSteps>()};
    auto ctx = std::make_shared<Context>(std::move(settings), started->run_id, started->interrupted, handles);
    for (uint32_t id = changed_from; id <= kFinalSampleAccounts; ++id) {
      state::AccountChange change{id, state::AccountChange::Synced{0, 0}};
      if (!state->set_account_phase(change).await_reply()) throw std::runtime_error("state");
    }
    return ctx;
  }

  uint64_t accounts_checked(bool verify_full, uint32_t changed_from) {
    auto ctx = final_run(verify_full, changed_from);
    auto summary = ctx->steps->verify(*ctx, target, {});
    if (!summary) throw std::runtime_error(summary.error().to_string());
    return summary->accounts_checked;
  }
};

TEST(FinalRunVerification, VerifyFullChecksEveryAccountOtherwiseASample) {
  uint64_t in_sample = 0;    // accounts 1 to 40 whose bucket is below 1 percent
  uint64_t changed_in = 0;   // accounts 21 to 40 among them
  for (uint32_t id = 1; id <= kFinalSampleAccounts; ++id) {
    if (migrate::orchestrator::verify::sample_bucket(id) >= 1) continue;
    ++in_sample;
    if (id >= 21) ++changed_in;
  }
  ASSERT_LT(in_sample, 16u);

  EXPECT_EQ(FinalVerifyRig().accounts_checked(true, kFinalSampleAccounts + 1), kFinalSampleAccounts);
  // Nothing changed: the sample, topped up to 16.
  EXPECT_EQ(FinalVerifyRig().accounts_checked(false, kFinalSampleAccounts + 1), 16u);
  // Accounts 21 to 40 changed: those 20 and the rest of the sample.
  EXPECT_EQ(FinalVerifyRig().accounts_checked(false, 21), 20u + in_sample - changed_in);
}

}  // namespace
