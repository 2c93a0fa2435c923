#include "v1/store/codec/retry_state.h"

#include <algorithm>

#include "rt/cancelled.h"
#include "rt/sleep.h"
#include "v1/store/codec/retry_delay.h"

namespace v1::store::codec {

RetryState::Decision RetryState::decide() {
  if (!limit) {
    limit = initial;
    return Decision::RetryNow;
  }
  if (*limit > minimum) {
    limit = std::max(*limit / 2, minimum);
    return Decision::RetryNow;
  }
  if (attempts > 23) return Decision::GiveUp;
  return Decision::RetryAfterWait;
}

bool RetryState::wait(std::stop_token st) {
  switch (decide()) {
    case Decision::RetryNow:
      return true;
    case Decision::GiveUp:
      return false;
    case Decision::RetryAfterWait:
      break;
  }
  if (!rt::sleep_for(retry_delay(attempts), st)) throw rt::Cancelled{};
  ++attempts;
  return true;
}

}  // namespace v1::store::codec
