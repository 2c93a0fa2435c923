// The collections of account objects. Cursors store a collection's number,
// report rows its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace model {

enum class Collection : uint8_t {
  Email = 0,
  Mailbox = 1,
  Thread = 2,
  Identity = 3,
  EmailSubmission = 4,
  SieveScript = 5,
  PushSubscription = 6,
  Principal = 7,
  Calendar = 8,
  CalendarEvent = 9,
  AddressBook = 10,
  ContactCard = 11,
  FileNode = 12,
  CalendarEventNotification = 13,
};

inline constexpr std::size_t COLLECTION_COUNT = 14;

// The collection's name: "email", "mailbox", ..., "calendarEventNotification".
std::string_view collection_name(Collection c);

class Error;
// The account error of a source that answered records of another
// collection: "source returned {returned} records when {requested} was
// requested".
Error wrong_collection_error(Collection returned, Collection requested);

// The collection of a name, compared byte for byte; nullopt for any other text.
std::optional<Collection> collection_from_name(std::string_view name);

// The collection of a number 0 to 13; nullopt above.
std::optional<Collection> collection_from_number(uint8_t number);

}  // namespace model
