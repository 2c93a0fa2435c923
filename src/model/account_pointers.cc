#include "model/account_pointers.h"

namespace model {

void AccountPointers::retain_categories(migrate::CategorySet categories) {
  auto selected = [&](migrate::Category c) { return (categories & c.bit()) != 0; };
  if (!selected(migrate::Category::Sieve)) active_script.reset();
  if (!selected(migrate::Category::Calendars)) {
    default_calendar.reset();
    participant_identities.reset();
  }
  if (!selected(migrate::Category::Contacts)) default_address_book.reset();
  if (!selected(migrate::Category::Identities)) identity_addresses.reset();
  if (!selected(migrate::Category::PushSubscriptions)) push_subscriptions.reset();
}

}  // namespace model
