// One planned account job of the account pass.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "state/account.h"
#include "state/report.h"

namespace migrate::orchestrator::account {

struct AccountWork {
  uint32_t account_id = 0;
  // The account's tracked row; none when the state database does not track it.
  std::optional<state::AccountRow> row;
  // The source's change counter of the account.
  uint64_t change_counter = 0;
  // Failed objects of earlier runs to copy again, in listing order.
  std::vector<state::FailedObject> failed;
};

}  // namespace migrate::orchestrator::account
