// The six account-level values that the collection copy does not move: the
// active Sieve script, the default calendar and address book, the identity
// addresses, the participant identities and the push subscriptions.
//
// Each field is in one of three states: not carried (outer nullopt: the
// target leaves its value as it is), none (inner nullopt: the target removes
// its value) or a value. The two lists are the source adapter's decoded
// forms; only the adapters look inside them.
#pragma once

#include <any>
#include <cstdint>
#include <optional>

#include "model/category.h"

namespace model {

template <class T>
using Carried = std::optional<std::optional<T>>;

struct AccountPointers {
  Carried<uint32_t> active_script;
  Carried<uint32_t> default_calendar;
  Carried<uint32_t> default_address_book;
  Carried<uint64_t> identity_addresses;
  Carried<std::any> participant_identities;
  // An empty list has the effect of none.
  Carried<std::any> push_subscriptions;

  // Drops (makes not carried) every field whose category is not in the set:
  // sieve, calendars (default calendar and participant identities),
  // contacts, identities, push_subscriptions.
  void retain_categories(model::CategorySet categories);

  bool carries_any() const {
    return active_script || default_calendar || default_address_book || identity_addresses ||
           participant_identities || push_subscriptions;
  }
};

}  // namespace model
