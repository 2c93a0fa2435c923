#include "migrate/orchestrator/data_type_names.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace migrate::orchestrator {

namespace {

constexpr std::array<std::string_view, 23> kNames = {
    "Email",       "EmailDelivery", "EmailSubmission", "Mailbox",       "Thread",
    "Identity",    "Core",          "PushSubscription", "SearchSnippet", "VacationResponse",
    "MDN",         "Quota",         "SieveScript",     "Calendar",      "CalendarEvent",
    "CalendarEventNotification",    "AddressBook",     "ContactCard",   "FileNode",
    "Principal",   "ShareNotification", "ParticipantIdentity", "CalendarAlert",
};

}  // namespace

std::vector<std::string> data_type_names(uint64_t set, UnknownTypeBits unknown) {
  std::vector<std::string> out;
  for (unsigned bit = 0; bit < 64; ++bit) {
    if ((set >> bit & 1) == 0) continue;
    if (bit < kNames.size()) {
      out.emplace_back(kNames[bit]);
    } else if (unknown == UnknownTypeBits::EmptyName) {
      out.emplace_back();
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace migrate::orchestrator
