// The six account-level values that the collection copy does not move: the
// active Sieve script, the default calendar and address book, the identity
// addresses, the participant identities and the push subscriptions.
//
// Each field is in one of three states: not carried (outer nullopt: the
// target leaves its value as it is), none (inner nullopt: the target removes
// its value) or a value. The participant identities have one form in both
// store versions; the push subscriptions are the source adapter's decoded
// form.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "model/category.h"
#include "model/records/common.h"
#include "model/records/v016/push_subscription.h"
#include "model/records/v1/push_subscription.h"

namespace model {

template <class T>
using Carried = std::optional<std::optional<T>>;

// The push subscriptions of an account as a source of either version read
// them.
using PushSubscriptionList =
    std::variant<std::vector<records::v016::PushSubscription>, std::vector<records::v1::PushSubscription>>;

struct AccountPointers {
  Carried<uint32_t> active_script;
  Carried<uint32_t> default_calendar;
  Carried<uint32_t> default_address_book;
  Carried<uint64_t> identity_addresses;
  Carried<records::ParticipantIdentities> participant_identities;
  // An empty list has the effect of none.
  Carried<PushSubscriptionList> push_subscriptions;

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
