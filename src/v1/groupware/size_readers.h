// The size readers of stored calendars, address books and file nodes for
// the store's size tally (v1/store/scan_callbacks.h): each validates the
// unpacked archive and gives its counted size.
#pragma once

#include "v1/store/scan_callbacks.h"

namespace v1::groupware {

// Sets the calendar, address book and file node readers of `readers`.
void add_groupware_size_readers(store::ArchivedSizeReaders& readers);

}  // namespace v1::groupware
