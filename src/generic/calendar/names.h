// Name tables whose variants both library versions number alike: the
// iCalendar property names, the vCard property names, the words of the
// iCalendar enumerations; the boolean reader. Words match ignoring ASCII case, by
// whole length only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace generic::calendar {

inline constexpr std::size_t kICalendarPropertyCount = 79;
// Variant 2 (a free-form name) has no text of its own: its entry is empty.
extern const std::string_view kICalendarPropertyNames[kICalendarPropertyCount];
inline constexpr uint8_t kICalendarPropertyOther = 2;

inline constexpr std::size_t kVCardPropertyCount = 53;
// Variant 0 (a free-form name) has an empty entry.
extern const std::string_view kVCardPropertyNames[kVCardPropertyCount];

// The position of `word` among `words` (ASCII case ignored, whole word);
// empty entries never match.
std::optional<uint8_t> find_word(std::span<const std::string_view> words, std::string_view word);

// "TRUE" or "FALSE" in any case; anything else (blanks included) is none.
std::optional<bool> parse_boolean(std::string_view text);

// CLASS: PUBLIC 0, PRIVATE 1, CONFIDENTIAL 2.
inline constexpr std::string_view kClassificationWords[] = {"PUBLIC", "PRIVATE", "CONFIDENTIAL"};
// TRANSP: OPAQUE 0, TRANSPARENT 1.
inline constexpr std::string_view kTransparencyWords[] = {"OPAQUE", "TRANSPARENT"};

inline std::optional<uint8_t> parse_classification(std::string_view w) { return find_word(kClassificationWords, w); }
inline std::optional<uint8_t> parse_transparency(std::string_view w) { return find_word(kTransparencyWords, w); }

// The words of the other iCalendar enumerations, by variant number.
// Parameter values: CUTYPE, FBTYPE (and BUSYTYPE), PARTSTAT, RELATED,
// RELTYPE, ROLE, SCHEDULE-AGENT, SCHEDULE-FORCE-SEND, DISPLAY, FEATURE.
inline constexpr std::string_view kUserTypeWords[] = {"INDIVIDUAL", "GROUP", "RESOURCE", "ROOM", "UNKNOWN"};
inline constexpr std::string_view kFreeBusyTypeWords[] = {"FREE", "BUSY", "BUSY-UNAVAILABLE", "BUSY-TENTATIVE"};
inline constexpr std::string_view kParticipationStatusWords[] = {"NEEDS-ACTION", "ACCEPTED", "DECLINED", "TENTATIVE", "DELEGATED", "COMPLETED", "IN-PROCESS", "FAILED"};
inline constexpr std::string_view kRelatedWords[] = {"START", "END"};
inline constexpr std::string_view kRelationshipTypeWords[] = {"CHILD", "PARENT", "SIBLING", "SNOOZE", "CONCEPT", "DEPENDS-ON", "FINISHTOFINISH", "FINISHTOSTART", "FIRST", "NEXT", "REFID", "STARTTOFINISH", "STARTTOSTART"};
inline constexpr std::string_view kParticipationRoleWords[] = {"CHAIR", "REQ-PARTICIPANT", "OPT-PARTICIPANT", "NON-PARTICIPANT", "OWNER"};
inline constexpr std::string_view kScheduleAgentWords[] = {"SERVER", "CLIENT", "NONE"};
inline constexpr std::string_view kScheduleForceSendWords[] = {"REQUEST", "REPLY"};
inline constexpr std::string_view kDisplayTypeWords[] = {"BADGE", "GRAPHIC", "FULLSIZE", "THUMBNAIL"};
inline constexpr std::string_view kFeatureTypeWords[] = {"AUDIO", "CHAT", "FEED", "MODERATOR", "PHONE", "SCREEN", "VIDEO"};
// Property values: METHOD, STATUS, ACTION, PARTICIPANT-TYPE, RESOURCE-TYPE,
// PROXIMITY.
inline constexpr std::string_view kMethodWords[] = {"PUBLISH", "REQUEST", "REPLY", "ADD", "CANCEL", "REFRESH", "COUNTER", "DECLINECOUNTER"};
inline constexpr std::string_view kStatusWords[] = {"TENTATIVE", "CONFIRMED", "CANCELLED", "NEEDS-ACTION", "COMPLETED", "IN-PROCESS", "DRAFT", "FINAL", "FAILED", "PENDING"};
inline constexpr std::string_view kActionWords[] = {"AUDIO", "DISPLAY", "EMAIL", "PROCEDURE"};
inline constexpr std::string_view kParticipantTypeWords[] = {"ACTIVE", "INACTIVE", "SPONSOR", "CONTACT", "BOOKING-CONTACT", "EMERGENCY-CONTACT", "PUBLICITY-CONTACT", "PLANNER-CONTACT", "PERFORMER", "SPEAKER"};
inline constexpr std::string_view kResourceTypeWords[] = {"PROJECTOR", "ROOM", "REMOTE-CONFERENCE-AUDIO", "REMOTE-CONFERENCE-VIDEO"};
inline constexpr std::string_view kProximityWords[] = {"ARRIVE", "DEPART", "CONNECT", "DISCONNECT"};
// Recurrence rules: FREQ, weekdays from Sunday, SKIP.
inline constexpr std::string_view kFrequencyWords[] = {"YEARLY", "MONTHLY", "WEEKLY", "DAILY", "HOURLY", "MINUTELY", "SECONDLY"};
inline constexpr std::string_view kWeekdayWords[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
inline constexpr std::string_view kSkipWords[] = {"OMIT", "BACKWARD", "FORWARD"};

}  // namespace generic::calendar
