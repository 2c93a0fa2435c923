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

namespace source_v016 {

// Principal property 45.
struct ParticipantIdentities {
  struct Entry {
    uint32_t number = 0;
    std::optional<std::string> optional_text;
    std::string text;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> entries;
  std::string text;
  uint32_t number = 0;
  friend bool operator==(const ParticipantIdentities&, const ParticipantIdentities&) = default;
};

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

// An e-mail notification entry in the model's form; its filter is always
// absent.
struct PushEmailEntry {
  std::vector<std::string> properties;
  std::string urgency;
  uint32_t number = 0;
  friend bool operator==(const PushEmailEntry&, const PushEmailEntry&) = default;
};

// One push subscription, carried over field for field; `types` holds the
// names of the data types its bits select, sorted by their bytes.
struct PushSubscription {
  uint32_t number = 0;
  std::string first_text;
  std::string second_text;
  uint64_t wide_number = 0;
  std::string third_text;
  bool flag = false;
  std::vector<std::string> types;
  std::optional<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> key_pair;
  std::vector<PushEmailEntry> email_entries;
  friend bool operator==(const PushSubscription&, const PushSubscription&) = default;
};

// The names of the data types whose bits are set (bit 0 "Email" ... bit 22
// "CalendarAlert"; higher bits name nothing), sorted by their bytes.
std::vector<std::string> push_type_names(uint64_t bits);

// The entries without filter items, in order, in the model's form.
std::vector<PushEmailEntry> map_push_email_entries(std::vector<PushEmailEntryV016> entries);

}  // namespace source_v016
