// The kinds of change-log rows, as one byte. The vanished kinds record
// deletions of items whose container is gone.
#pragma once

#include <cstdint>

namespace model {

enum class LogKind : uint8_t {
  Email = 0,
  Thread = 1,
  Calendar = 2,
  AddressBook = 3,
  FileNode = 4,
  Identity = 5,
  EmailSubmission = 6,
  SieveScript = 7,
  CalendarEventNotification = 8,
  ShareNotification = 9,
  VanishedEmail = 251,
  VanishedCalendar = 252,
  VanishedAddressBook = 253,
  VanishedFileNode = 254,
};

}  // namespace model
