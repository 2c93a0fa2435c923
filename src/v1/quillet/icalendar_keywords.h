// The keywords of the iCalendar enumerations, indexed by member number,
// and their texts; the reader matches them ignoring ASCII case, writers and
// value texts give them as listed.
#pragma once

#include <cstddef>
#include <string_view>

#include "generic/calendar/names.h"
#include "v1/quillet/icalendar.h"

namespace v1::quillet {

inline constexpr std::string_view kICalendarUserTypeWords[] = {"INDIVIDUAL", "GROUP", "RESOURCE", "ROOM", "UNKNOWN"};
inline constexpr std::string_view kICalendarFreeBusyTypeWords[] = {"FREE", "BUSY", "BUSY-UNAVAILABLE", "BUSY-TENTATIVE"};
inline constexpr std::string_view kICalendarParticipationStatusWords[] = {"NEEDS-ACTION", "ACCEPTED",  "DECLINED",   "TENTATIVE",
                                           "DELEGATED",    "COMPLETED", "IN-PROCESS", "FAILED"};
inline constexpr std::string_view kICalendarRelatedWords[] = {"START", "END"};
inline constexpr std::string_view kICalendarRelationshipTypeWords[] = {"CHILD", "PARENT", "SIBLING", "SNOOZE", "CONCEPT",
                                          "DEPENDS-ON", "FINISHTOFINISH", "FINISHTOSTART", "FIRST", "NEXT",
                                          "REFID", "STARTTOFINISH", "STARTTOSTART"};
inline constexpr std::string_view kICalendarParticipationRoleWords[] = {"CHAIR", "REQ-PARTICIPANT", "OPT-PARTICIPANT", "NON-PARTICIPANT", "OWNER"};
inline constexpr std::string_view kICalendarScheduleAgentWords[] = {"SERVER", "CLIENT", "NONE"};
inline constexpr std::string_view kICalendarScheduleForceSendWords[] = {"REQUEST", "REPLY"};
inline constexpr std::string_view kICalendarDisplayTypeWords[] = {"BADGE", "GRAPHIC", "FULLSIZE", "THUMBNAIL"};
inline constexpr std::string_view kICalendarFeatureTypeWords[] = {"AUDIO", "CHAT", "FEED", "MODERATOR", "PHONE", "SCREEN", "VIDEO"};
inline constexpr std::string_view kICalendarMethodWords[] = {"PUBLISH", "REQUEST", "REPLY",   "ADD",
                                         "CANCEL",  "REFRESH", "COUNTER", "DECLINECOUNTER"};
inline constexpr std::string_view kICalendarStatusWords[] = {"TENTATIVE",  "CONFIRMED", "CANCELLED", "NEEDS-ACTION", "COMPLETED",
                                          "IN-PROCESS", "DRAFT",     "FINAL",     "FAILED",       "PENDING"};
inline constexpr std::string_view kICalendarActionWords[] = {"AUDIO", "DISPLAY", "EMAIL", "PROCEDURE"};
inline constexpr std::string_view kICalendarParticipantTypeWords[] = {
    "ACTIVE", "INACTIVE", "SPONSOR", "CONTACT", "BOOKING-CONTACT", "EMERGENCY-CONTACT", "PUBLICITY-CONTACT",
    "PLANNER-CONTACT", "PERFORMER", "SPEAKER"};
inline constexpr std::string_view kICalendarResourceTypeWords[] = {"PROJECTOR", "ROOM", "REMOTE-CONFERENCE-AUDIO",
                                               "REMOTE-CONFERENCE-VIDEO"};
inline constexpr std::string_view kICalendarProximityWords[] = {"ARRIVE", "DEPART", "CONNECT", "DISCONNECT"};

inline std::string_view keyword_text(ICalendarUserType v) { return kICalendarUserTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarFreeBusyType v) { return kICalendarFreeBusyTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarParticipationStatus v) { return kICalendarParticipationStatusWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarRelated v) { return kICalendarRelatedWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarRelationshipType v) { return kICalendarRelationshipTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarParticipationRole v) { return kICalendarParticipationRoleWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarScheduleAgent v) { return kICalendarScheduleAgentWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarScheduleForceSend v) { return kICalendarScheduleForceSendWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarDisplayType v) { return kICalendarDisplayTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarFeatureType v) { return kICalendarFeatureTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarMethod v) { return kICalendarMethodWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarStatus v) { return kICalendarStatusWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarAction v) { return kICalendarActionWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarParticipantType v) { return kICalendarParticipantTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarResourceType v) { return kICalendarResourceTypeWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarProximity v) { return kICalendarProximityWords[static_cast<std::size_t>(v)]; }
inline std::string_view keyword_text(ICalendarClassification v) {
  return generic::calendar::kClassificationWords[static_cast<std::size_t>(v)];
}
inline std::string_view keyword_text(ICalendarTransparency v) {
  return generic::calendar::kTransparencyWords[static_cast<std::size_t>(v)];
}
inline std::string_view keyword_text(CalendarScale v) { return kCalendarScaleNames[static_cast<std::size_t>(v)]; }

}  // namespace v1::quillet
