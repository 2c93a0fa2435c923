#include "v1/store/retry/retry_state.h"

#include <algorithm>

#include "rt/cancelled.h"
#include "rt/sleep.h"
#include "v1/store/retry/retry_delay.h"

namespace v1::store::write {

RetryState::Decision RetryState::decide() {
  if (!limit) {
    limit = initial;
    return {};
  }
  if (*limit > minimum) {
    limit = std::max(*limit / 2, minimum);
    return {};
  }
  if (attempts > 23) return {Decision::Kind::GiveUp, {}};
  return {Decision::Kind::RetryAfterWait, retry_delay_bound(attempts)};
}

bool RetryState::wait(std::stop_token st) {
  const Decision d = decide();
  switch (d.kind) {
    case Decision::Kind::RetryNow:
      return true;
    case Decision::Kind::GiveUp:
      return false;
    case Decision::Kind::RetryAfterWait:
      break;
  }
  if (!rt::sleep_for(retry_delay(attempts), st)) throw rt::Cancelled{};
  ++attempts;
  return true;
}

}  // namespace v1::store::write
