// The capabilities a JMAP server announces, computed once per settings
// build from the JMAP settings and the Email, Calendar, AddressBook and
// SieveUserInterpreter singletons: a list of server-wide values and a map of
// per-account values, both keyed by the capability's bit.
//
// A value is a record of named numbers, named text lists and named flags
// (the JSON member names of its capability), plus one text for the values
// that are a single text; a capability that announces only its presence
// has an empty value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

struct JmapConfig;

struct CapabilityValue {
  std::vector<std::pair<std::string, std::uint64_t>> numbers;
  std::vector<std::pair<std::string, std::vector<std::string>>> lists;
  std::vector<std::pair<std::string, bool>> flags;
  std::vector<std::pair<std::string, std::string>> texts;

  bool empty() const { return numbers.empty() && lists.empty() && flags.empty() && texts.empty(); }
  // The number named `name`, or nothing.
  std::optional<std::uint64_t> number(std::string_view name) const;
  const std::vector<std::string>* list(std::string_view name) const;
};

struct JmapCapabilities {
  std::vector<std::pair<std::uint8_t, CapabilityValue>> server;
  std::map<std::uint8_t, CapabilityValue> account;
};

// Reads Email, Calendar, AddressBook and SieveUserInterpreter again.
JmapCapabilities build_jmap_capabilities(v1::store::registry::Bootstrap& context, const JmapConfig& jmap);

// An iCalendar duration text of whole seconds: weeks, days, then "T" with
// hours, minutes and seconds, each part left out when zero ("P52W1D",
// "PT1H30M"); zero is "PT0S".
std::string icalendar_duration_text(std::uint64_t seconds);

}  // namespace v1::common::config
