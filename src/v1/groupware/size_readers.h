// The size readers of stored calendars, address books, file nodes, calendar
// events, contact cards and event notifications for the store's size tally
// (v1/store/scan_callbacks.h): each validates the unpacked archive and gives
// its counted size (for events, cards and notifications the size field of
// the record).
#pragma once

#include "v1/store/scan_callbacks.h"

namespace v1::groupware {

// Sets those six readers of `readers`.
void add_groupware_size_readers(store::ArchivedSizeReaders& readers);

}  // namespace v1::groupware
