#include "v1/store/codec/retry_state.h"

#include <algorithm>

#include "rt/cancelled.h"
#include "rt/sleep.h"
#include "v1/store/codec/retry_delay.h"

namespace v1::store::codec {

namespace {

uint32_t saturate(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX)); }

}  // namespace

std::optional<uint32_t> PageLimit::rows() const {
  switch (tag) {
    case Tag::Unlimited: return std::nullopt;
    case Tag::Growing:
    case Tag::Shrunk: return a;
    case Tag::Counted: return std::min(a, b);
  }
  return std::nullopt;
}

void PageLimit::after_full_page() {
  if (tag == Tag::Growing) a = saturate(uint64_t{a} * 4);
}

RetryState::Decision RetryState::decide(PageLimit& page, uint32_t attempts, uint64_t requested, uint64_t minimum) {
  const uint32_t req = saturate(requested);
  const uint32_t min = saturate(minimum);
  auto shrunk = [&](uint32_t v) { return std::min(v, std::max(min, std::min(req, v / 2))); };
  uint32_t v = 0;
  switch (page.tag) {
    case PageLimit::Tag::Unlimited:
      page = PageLimit{PageLimit::Tag::Shrunk, req, 0};
      return Decision::RetryNow;
    case PageLimit::Tag::Growing:
    case PageLimit::Tag::Shrunk:
      v = page.a;
      page = PageLimit{PageLimit::Tag::Shrunk, shrunk(v), 0};
      break;
    case PageLimit::Tag::Counted:
      v = std::min(page.a, page.b);
      page.b = shrunk(v);
      break;
  }
  if (v > min) return Decision::RetryNow;
  if (attempts > 23) return Decision::GiveUp;
  return Decision::RetryAfterWait;
}

bool RetryState::shrink_or_wait(PageLimit& page, uint32_t& attempts, uint64_t requested, uint64_t minimum,
                                std::stop_token st, const std::function<std::chrono::microseconds(uint32_t)>& delay) {
  switch (decide(page, attempts, requested, minimum)) {
    case Decision::RetryNow: return true;
    case Decision::GiveUp: return false;
    case Decision::RetryAfterWait: break;
  }
  if (!rt::sleep_for(delay ? delay(attempts) : retry_delay(attempts), st)) throw rt::Cancelled{};
  ++attempts;
  return true;
}

// The row limit of a bounded statement is the same gate over a page limit
// that starts unlimited and is only ever shrunk.
RetryState::Decision RetryState::decide() {
  PageLimit page = limit ? PageLimit{PageLimit::Tag::Shrunk, saturate(*limit), 0} : PageLimit::unlimited();
  const Decision d = decide(page, attempts, limit ? std::max(initial, *limit) : initial, minimum);
  limit = page.a;
  return d;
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
