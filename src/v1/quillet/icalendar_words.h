// The keywords of the iCalendar enumerations, by member number: the reader
// matches them and the writer writes them. CLASS and TRANSP words are
// shared with the version 0.16 library (generic/calendar/names.h).
#pragma once

#include <string_view>

namespace v1::quillet::words {

// Parameter value keywords.
inline constexpr std::string_view kUserTypes[] = {"INDIVIDUAL", "GROUP", "RESOURCE", "ROOM", "UNKNOWN"};
inline constexpr std::string_view kFreeBusyTypes[] = {"FREE", "BUSY", "BUSY-UNAVAILABLE", "BUSY-TENTATIVE"};
inline constexpr std::string_view kPartstats[] = {"NEEDS-ACTION", "ACCEPTED",  "DECLINED",   "TENTATIVE",
                                                  "DELEGATED",    "COMPLETED", "IN-PROCESS", "FAILED"};
inline constexpr std::string_view kRelated[] = {"START", "END"};
inline constexpr std::string_view kReltypes[] = {"CHILD",      "PARENT",         "SIBLING",       "SNOOZE",
                                                 "CONCEPT",    "DEPENDS-ON",     "FINISHTOFINISH", "FINISHTOSTART",
                                                 "FIRST",      "NEXT",           "REFID",         "STARTTOFINISH",
                                                 "STARTTOSTART"};
inline constexpr std::string_view kRoles[] = {"CHAIR", "REQ-PARTICIPANT", "OPT-PARTICIPANT", "NON-PARTICIPANT",
                                              "OWNER"};
inline constexpr std::string_view kScheduleAgents[] = {"SERVER", "CLIENT", "NONE"};
inline constexpr std::string_view kForceSends[] = {"REQUEST", "REPLY"};
inline constexpr std::string_view kDisplays[] = {"BADGE", "GRAPHIC", "FULLSIZE", "THUMBNAIL"};
inline constexpr std::string_view kFeatures[] = {"AUDIO", "CHAT", "FEED", "MODERATOR", "PHONE", "SCREEN", "VIDEO"};

// Property value keywords.
inline constexpr std::string_view kMethods[] = {"PUBLISH", "REQUEST", "REPLY",   "ADD",
                                                "CANCEL",  "REFRESH", "COUNTER", "DECLINECOUNTER"};
inline constexpr std::string_view kStatuses[] = {"TENTATIVE",  "CONFIRMED", "CANCELLED", "NEEDS-ACTION", "COMPLETED",
                                                 "IN-PROCESS", "DRAFT",     "FINAL",     "FAILED",       "PENDING"};
inline constexpr std::string_view kActions[] = {"AUDIO", "DISPLAY", "EMAIL", "PROCEDURE"};
inline constexpr std::string_view kParticipantTypes[] = {
    "ACTIVE",          "INACTIVE",          "SPONSOR",   "CONTACT", "BOOKING-CONTACT", "EMERGENCY-CONTACT",
    "PUBLICITY-CONTACT", "PLANNER-CONTACT", "PERFORMER", "SPEAKER"};
inline constexpr std::string_view kResourceTypes[] = {"PROJECTOR", "ROOM", "REMOTE-CONFERENCE-AUDIO",
                                                      "REMOTE-CONFERENCE-VIDEO"};
inline constexpr std::string_view kProximities[] = {"ARRIVE", "DEPART", "CONNECT", "DISCONNECT"};

// Recurrence rule words.
inline constexpr std::string_view kFrequencies[] = {"YEARLY", "MONTHLY",  "WEEKLY",  "DAILY",
                                                    "HOURLY", "MINUTELY", "SECONDLY"};
inline constexpr std::string_view kWeekdays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
inline constexpr std::string_view kSkips[] = {"OMIT", "BACKWARD", "FORWARD"};

}  // namespace v1::quillet::words
