// The one-byte enumerations of iCalendar parameter and property values, each
// with its words in variant order (the stored numbers). Words match ignoring
// ASCII case, by whole length; the writers write them as listed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "generic/calendar/names.h"

namespace v016::quillet {

using generic::calendar::kUserTypeWords;
using generic::calendar::kFreeBusyTypeWords;
using generic::calendar::kParticipationStatusWords;
using generic::calendar::kRelatedWords;
using generic::calendar::kRelationshipTypeWords;
using generic::calendar::kParticipationRoleWords;
using generic::calendar::kScheduleAgentWords;
using generic::calendar::kScheduleForceSendWords;
using generic::calendar::kDisplayTypeWords;
using generic::calendar::kFeatureTypeWords;
using generic::calendar::kMethodWords;
using generic::calendar::kStatusWords;
using generic::calendar::kActionWords;
using generic::calendar::kParticipantTypeWords;
using generic::calendar::kResourceTypeWords;
using generic::calendar::kProximityWords;
using generic::calendar::kFrequencyWords;
using generic::calendar::kWeekdayWords;
using generic::calendar::kSkipWords;

// CUTYPE parameter.
enum class ICalendarUserType : uint8_t { Individual = 0, Group = 1, Resource = 2, Room = 3, Unknown = 4 };
inline std::span<const std::string_view> words(ICalendarUserType) { return kUserTypeWords; }

// FBTYPE parameter and BUSYTYPE values.
enum class ICalendarFreeBusyType : uint8_t { Free = 0, Busy = 1, BusyUnavailable = 2, BusyTentative = 3 };
inline std::span<const std::string_view> words(ICalendarFreeBusyType) { return kFreeBusyTypeWords; }

// PARTSTAT.
enum class ICalendarParticipationStatus : uint8_t { NeedsAction = 0, Accepted = 1, Declined = 2, Tentative = 3, Delegated = 4, Completed = 5, InProcess = 6, Failed = 7 };
inline std::span<const std::string_view> words(ICalendarParticipationStatus) { return kParticipationStatusWords; }

// RELATED.
enum class ICalendarRelated : uint8_t { Start = 0, End = 1 };
inline std::span<const std::string_view> words(ICalendarRelated) { return kRelatedWords; }

// RELTYPE.
enum class ICalendarRelationshipType : uint8_t { Child = 0, Parent = 1, Sibling = 2, Snooze = 3, Concept = 4, DependsOn = 5, Finishtofinish = 6, Finishtostart = 7, First = 8, Next = 9, Refid = 10, Starttofinish = 11, Starttostart = 12 };
inline std::span<const std::string_view> words(ICalendarRelationshipType) { return kRelationshipTypeWords; }

// ROLE.
enum class ICalendarParticipationRole : uint8_t { Chair = 0, ReqParticipant = 1, OptParticipant = 2, NonParticipant = 3, Owner = 4 };
inline std::span<const std::string_view> words(ICalendarParticipationRole) { return kParticipationRoleWords; }

// SCHEDULE-AGENT.
enum class ICalendarScheduleAgent : uint8_t { Server = 0, Client = 1, None = 2 };
inline std::span<const std::string_view> words(ICalendarScheduleAgent) { return kScheduleAgentWords; }

// SCHEDULE-FORCE-SEND.
enum class ICalendarScheduleForceSend : uint8_t { Request = 0, Reply = 1 };
inline std::span<const std::string_view> words(ICalendarScheduleForceSend) { return kScheduleForceSendWords; }

// DISPLAY.
enum class ICalendarDisplayType : uint8_t { Badge = 0, Graphic = 1, Fullsize = 2, Thumbnail = 3 };
inline std::span<const std::string_view> words(ICalendarDisplayType) { return kDisplayTypeWords; }

// FEATURE.
enum class ICalendarFeatureType : uint8_t { Audio = 0, Chat = 1, Feed = 2, Moderator = 3, Phone = 4, Screen = 5, Video = 6 };
inline std::span<const std::string_view> words(ICalendarFeatureType) { return kFeatureTypeWords; }

// VALUE parameter.
enum class ICalendarValueType : uint8_t { Binary = 0, Boolean = 1, CalAddress = 2, Date = 3, DateTime = 4, Duration = 5, Float = 6, Integer = 7, Period = 8, Recur = 9, Text = 10, Time = 11, Unknown = 12, Uri = 13, UtcOffset = 14, XmlReference = 15, Uid = 16 };
inline constexpr std::string_view kValueTypeWords[] = {"BINARY", "BOOLEAN", "CAL-ADDRESS", "DATE", "DATE-TIME", "DURATION", "FLOAT", "INTEGER", "PERIOD", "RECUR", "TEXT", "TIME", "UNKNOWN", "URI", "UTC-OFFSET", "XML-REFERENCE", "UID"};
inline std::span<const std::string_view> words(ICalendarValueType) { return kValueTypeWords; }

// METHOD.
enum class ICalendarMethod : uint8_t { Publish = 0, Request = 1, Reply = 2, Add = 3, Cancel = 4, Refresh = 5, Counter = 6, Declinecounter = 7 };
inline std::span<const std::string_view> words(ICalendarMethod) { return kMethodWords; }

// CLASS: the words both library versions share.
enum class ICalendarClassification : uint8_t { Public = 0, Private = 1, Confidential = 2 };
inline std::span<const std::string_view> words(ICalendarClassification) { return generic::calendar::kClassificationWords; }

// STATUS.
enum class ICalendarStatus : uint8_t { Tentative = 0, Confirmed = 1, Cancelled = 2, NeedsAction = 3, Completed = 4, InProcess = 5, Draft = 6, Final = 7, Failed = 8, Pending = 9 };
inline std::span<const std::string_view> words(ICalendarStatus) { return kStatusWords; }

// TRANSP.
enum class ICalendarTransparency : uint8_t { Opaque = 0, Transparent = 1 };
inline std::span<const std::string_view> words(ICalendarTransparency) { return generic::calendar::kTransparencyWords; }

// ACTION.
enum class ICalendarAction : uint8_t { Audio = 0, Display = 1, Email = 2, Procedure = 3 };
inline std::span<const std::string_view> words(ICalendarAction) { return kActionWords; }

// PARTICIPANT-TYPE.
enum class ICalendarParticipantType : uint8_t { Active = 0, Inactive = 1, Sponsor = 2, Contact = 3, BookingContact = 4, EmergencyContact = 5, PublicityContact = 6, PlannerContact = 7, Performer = 8, Speaker = 9 };
inline std::span<const std::string_view> words(ICalendarParticipantType) { return kParticipantTypeWords; }

// RESOURCE-TYPE.
enum class ICalendarResourceType : uint8_t { Projector = 0, Room = 1, RemoteConferenceAudio = 2, RemoteConferenceVideo = 3 };
inline std::span<const std::string_view> words(ICalendarResourceType) { return kResourceTypeWords; }

// PROXIMITY.
enum class ICalendarProximity : uint8_t { Arrive = 0, Depart = 1, Connect = 2, Disconnect = 3 };
inline std::span<const std::string_view> words(ICalendarProximity) { return kProximityWords; }

// FREQ.
enum class ICalendarFrequency : uint8_t { Yearly = 0, Monthly = 1, Weekly = 2, Daily = 3, Hourly = 4, Minutely = 5, Secondly = 6 };
inline std::span<const std::string_view> words(ICalendarFrequency) { return kFrequencyWords; }

// weekdays, numbered from Sunday.
enum class ICalendarWeekday : uint8_t { Sunday = 0, Monday = 1, Tuesday = 2, Wednesday = 3, Thursday = 4, Friday = 5, Saturday = 6 };
inline std::span<const std::string_view> words(ICalendarWeekday) { return kWeekdayWords; }

// SKIP.
enum class ICalendarSkip : uint8_t { Omit = 0, Backward = 1, Forward = 2 };
inline std::span<const std::string_view> words(ICalendarSkip) { return kSkipWords; }

// The variant whose word is `word`, or none.
template <class E>
std::optional<E> parse_word(std::string_view word) {
  const auto i = generic::calendar::find_word(words(E{}), word);
  if (!i) return std::nullopt;
  return static_cast<E>(*i);
}

// The word of a variant.
template <class E>
std::string_view word_of(E value) {
  return words(value)[static_cast<uint8_t>(value)];
}

// The 133 link relation types (LINKREL), written in lower case.
enum class LinkRelation : uint8_t {};
inline constexpr std::size_t kLinkRelationCount = 133;
std::string_view as_str(LinkRelation relation);
std::optional<LinkRelation> parse_link_relation(std::string_view word);

}  // namespace v016::quillet
