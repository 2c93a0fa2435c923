// The quota usage of one account as a store keeps it, beside what the
// account's stored objects add up to: the stored quota counter against the
// summed sizes, and four object counters against the objects found.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace model {

struct ObjectCount {
  // "emails", "email submissions", "calendar events", "calendar event
  // notifications"
  std::string_view name;
  int64_t stored = 0;
  uint64_t counted = 0;
  friend bool operator==(const ObjectCount&, const ObjectCount&) = default;
};

struct QuotaUsage {
  int64_t used = 0;
  int64_t computed = 0;
  // emails, email submissions, calendar events, calendar event notifications
  std::array<ObjectCount, 4> kinds{};
  friend bool operator==(const QuotaUsage&, const QuotaUsage&) = default;
};

}  // namespace model
