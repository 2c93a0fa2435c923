// The choice of accounts a verification pass compares: every changed account,
// every account with --full, the accounts whose sample bucket lies below the
// sample percentage, and then the accounts with the smallest (bucket, id)
// until at least the minimum number is reached.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/source_types.h"
#include "state/account.h"

namespace migrate::orchestrator::verify {

// The fixed bucket of an account, 0 to 99: (id × 2654435761 mod 2^32) >> 8,
// modulo 100. Raising the percentage only adds accounts.
uint32_t sample_bucket(uint32_t account_id);

struct SelectedAccount {
  model::AccountEntry entry;
  // None when the state database does not track the account.
  std::optional<state::AccountRow> row;
};

struct SelectionInput {
  bool full = false;
  uint8_t sample_percent = 0;
  uint64_t min_accounts = 16;
  // The start time of the newest earlier run that was not a verification.
  std::optional<int64_t> previous_run_start;
};

// The accounts to compare, in the order of `accounts`; the top-up follows the
// directly selected ones. Rows are taken out of `rows` as accounts are
// selected.
std::vector<SelectedAccount> select_accounts(const std::vector<model::AccountEntry>& accounts,
                                             std::unordered_map<uint32_t, state::AccountRow>& rows,
                                             const SelectionInput& input);

}  // namespace migrate::orchestrator::verify
