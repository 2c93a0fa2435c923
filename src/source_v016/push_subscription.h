// The account-level records a version 0.16 principal keeps, in the owned
// forms the source hands on inside model::AccountPointers (participant
// identities and push subscriptions), and the conversion of a push
// subscription's e-mail notification entries into their model form.
//
// E-mail property variants 0 to 25 name the standard properties ("id" ...
// "headers"); variant 26 is one header:
//   "header:" name [":asText" | ":asAddresses" | ":asGroupedAddresses" |
//                   ":asMessageIds" | ":asDate" | ":asURLs"] [":all"]
// Urgency 0 to 3: "very-low", "low", "normal", "high".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/records/common.h"
#include "model/records/v016/push_subscription.h"

namespace source_v016 {

using model::records::ParticipantIdentities;
using model::records::v016::PushEmailEntry;
using model::records::v016::PushSubscription;

// One e-mail property of a notification entry: a standard property (0 to
// 25) or a single header (26).
struct PushEmailProperty {
  uint8_t variant = 0;
  std::string header_name;  // variant 26
  uint8_t form = 0;         // variant 26: 0 raw ... 6 URLs
  bool all = false;         // variant 26
  friend bool operator==(const PushEmailProperty&, const PushEmailProperty&) = default;
};

// An e-mail notification entry as stored. Only whether the filter has items
// matters to the conversion, so its items are counted, not kept.
struct PushEmailEntryV016 {
  uint32_t number = 0;
  std::vector<PushEmailProperty> properties;
  std::size_t filter_items = 0;
  uint8_t urgency = 0;  // 0 to 3
};

// The names of the data types whose bits are set (bit 0 "Email" ... bit 22
// "CalendarAlert"; higher bits name nothing), sorted by their bytes.
std::vector<std::string> push_type_names(uint64_t bits);

// The entries without filter items, in order, in the model's form.
std::vector<PushEmailEntry> map_push_email_entries(std::vector<PushEmailEntryV016> entries);

}  // namespace source_v016
