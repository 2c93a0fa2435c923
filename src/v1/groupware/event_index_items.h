// The index items of a calendar event as the event writer applies them
// before it stores the event:
//   SearchIndex(1, content hash) Index(0, text, borrowed) Quota(size)
//   LogItem(2) Counter(8)
// The content hash folds XXH3-64 of every text value and text parameter of
// the searchable properties (CATEGORIES, COMMENT, DESCRIPTION, LOCATION,
// SUMMARY, ATTENDEE, ORGANIZER, UID) of the VEVENT, VTODO, VJOURNAL and
// VFREEBUSY components by exclusive-or, then the saturated sum of the
// event's two range values. Equal texts cancel; order does not matter.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "v1/common/storage/index_builder.h"
#include "v1/quillet/icalendar.h"

namespace v1::groupware::calendar {

// What the items read of an event. `parsed` is null for the form that holds
// only its text and size (its hash is 0). REQUIRES: `text` and `parsed`
// outlive the items.
struct EventIndexSource {
  std::string_view text;  // the text of index field 0
  uint32_t size = 0;
  const quillet::ICalendar* parsed = nullptr;
  int64_t range_start = 0;
  uint32_t range_span = 0;
};

uint64_t event_content_hash(const quillet::ICalendar& calendar, int64_t range_start, uint32_t range_span);

std::vector<v1::common::storage::IndexItem> event_index_items(const EventIndexSource& event);

}  // namespace v1::groupware::calendar
