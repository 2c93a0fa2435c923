// The text of an iCalendar enumeration member: its keyword from the tables
// the reader matches (icalendar_words.h), as writers and value texts give it.
#pragma once

#include <cstddef>
#include <string_view>

#include "generic/calendar/names.h"
#include "v1/quillet/icalendar.h"
#include "v1/quillet/icalendar_words.h"

namespace v1::quillet {

inline std::string_view keyword_text(ICalendarUserType v) { return words::kUserTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarFreeBusyType v) { return words::kFreeBusyTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarParticipationStatus v) { return words::kParticipationStatusWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarRelated v) { return words::kRelatedWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarRelationshipType v) { return words::kRelationshipTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarParticipationRole v) { return words::kParticipationRoleWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarScheduleAgent v) { return words::kScheduleAgentWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarScheduleForceSend v) { return words::kScheduleForceSendWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarDisplayType v) { return words::kDisplayTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarFeatureType v) { return words::kFeatureTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarMethod v) { return words::kMethodWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarStatus v) { return words::kStatusWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarAction v) { return words::kActionWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarParticipantType v) { return words::kParticipantTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarResourceType v) { return words::kResourceTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarProximity v) { return words::kProximityWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarClassification v) {
  return generic::calendar::kClassificationWords[static_cast<std::size_t>(v)];
}
inline std::string_view keyword_text(ICalendarTransparency v) {
  return generic::calendar::kTransparencyWords[static_cast<std::size_t>(v)];
}
inline std::string_view keyword_text(CalendarScale v) { return kCalendarScaleNames[static_cast<std::size_t>(v)]; }

}  // namespace v1::quillet
