#include "model/account_pointers.h"

namespace model {

void AccountPointers::retain_categories(model::CategorySet categories) {
  auto selected = [&](model::Category c) { return (categories & c.bit()) != 0; };
  if (!selected(model::Category::Sieve)) active_script.reset();
  if (!selected(model::Category::Calendars)) {
    default_calendar.reset();
    participant_identities.reset();
  }
  if (!selected(model::Category::Contacts)) default_address_book.reset();
  if (!selected(model::Category::Identities)) identity_addresses.reset();
  if (!selected(model::Category::PushSubscriptions)) push_subscriptions.reset();
}

}  // namespace model
