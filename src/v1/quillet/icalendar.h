// The calendar model: a tree of components (position 0 the root) holding
// entries (content lines) with property, parameters and values, and the
// iCalendar vocabulary. Member numbers of every enumeration and variant
// order are fixed: stored forms and comparisons by number rely on them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "generic/calendar/duration.h"
#include "generic/calendar/period.h"
#include "v1/quillet/values.h"
#include "v1/quillet/writer_sink.h"

namespace v1::quillet {

using generic::calendar::ICalendarDuration;

// A name of a vocabulary: a known member (`id`) or a name kept as written.
template <class Tag>
struct ICalendarName {
  static constexpr uint8_t kOther = 0xFF;
  uint8_t id = kOther;
  std::string other;

  static ICalendarName known(uint8_t id) { return ICalendarName{id, {}}; }
  static ICalendarName named(std::string name) { return ICalendarName{kOther, std::move(name)}; }
  bool is_other() const { return id == kOther; }
  // The upper-case name, or the text as written.
  std::string_view as_str() const { return is_other() ? std::string_view(other) : Tag::name(id); }
  // A known name of the vocabulary's lengths, ASCII case ignored.
  static std::optional<ICalendarName> find(std::string_view name) {
    const auto i = Tag::find(name);
    if (!i) return std::nullopt;
    return known(*i);
  }
  friend bool operator==(const ICalendarName&, const ICalendarName&) = default;
};

enum class ICalendarValueType : uint8_t {
  Binary, Boolean, CalAddress, Date, DateTime, Duration, Float, Integer, Period, Recur, Text, Time, Unknown, Uri,
  UtcOffset, XmlReference, Uid,
  CalendarScale, Method, Classification, Status, Transparency, Action, BusyType, ParticipantType, ResourceType,
  Proximity
};
inline constexpr std::string_view kICalendarValueTypeNames[] = {
    "BINARY", "BOOLEAN", "CAL-ADDRESS", "DATE", "DATE-TIME", "DURATION", "FLOAT", "INTEGER", "PERIOD",
    "RECUR", "TEXT", "TIME", "UNKNOWN", "URI", "UTC-OFFSET", "XML-REFERENCE", "UID"};
// The 17 standard names, 3 to 13 bytes.
std::optional<ICalendarValueType> find_icalendar_value_type(std::string_view text);

enum class ICalendarValueSeparator : uint8_t { None, Comma, Semicolon };

struct ICalendarPropertyNames {
  static constexpr std::size_t kCount = 79;  // member 2 is Other: empty text
  static std::string_view name(uint8_t id);
  static std::optional<uint8_t> find(std::string_view name);
};
struct ICalendarParameterNames {
  static constexpr std::size_t kCount = 36;
  static std::string_view name(uint8_t id);
  static std::optional<uint8_t> find(std::string_view name);
};
struct ICalendarComponentNames {
  static constexpr std::size_t kCount = 15;
  static std::string_view name(uint8_t id);
  static std::optional<uint8_t> find(std::string_view name);
};

// Property members 0 to 78 (2 is Other); Other is held as id kOther.
struct ICalendarProperty : ICalendarName<ICalendarPropertyNames> {
  static constexpr uint8_t kBegin = 0, kEnd = 1, kMemberOther = 2, kCalscale = 3, kMethod = 4, kAttach = 7,
                           kCategories = 8, kClass = 9, kDescription = 11, kGeo = 12, kStatus = 17, kSummary = 18,
                           kDtstart = 22, kFreebusy = 24, kTransp = 25, kAttendee = 31, kUrl = 36, kExrule = 39,
                           kRrule = 41, kAction = 42, kTrigger = 44, kBusytype = 53, kImage = 58,
                           kParticipantType = 62, kResourceType = 63, kProximity = 67, kShowWithoutTime = 72;
  ICalendarProperty() = default;
  ICalendarProperty(ICalendarName n) : ICalendarName(std::move(n)) {}  // NOLINT
  // Member number (Other is 2).
  uint8_t member() const { return is_other() ? kMemberOther : id; }
  struct ValueInfo {
    ICalendarValueType type;
    ICalendarValueSeparator separator;
  };
  ValueInfo value_info() const;
};

// Parameter names: Other is member 0, known names 1 to 36 (`id` 0 to 35).
struct ICalendarParameterName : ICalendarName<ICalendarParameterNames> {
  static constexpr uint8_t kAltrep = 0, kCn = 1, kCutype = 2, kDelegatedFrom = 3, kDelegatedTo = 4, kDir = 5,
                           kFmttype = 6, kFbtype = 7, kLanguage = 8, kMember = 9, kPartstat = 10, kRange = 11,
                           kRelated = 12, kReltype = 13, kRole = 14, kRsvp = 15, kScheduleAgent = 16,
                           kScheduleForceSend = 17, kScheduleStatus = 18, kSentBy = 19, kTzid = 20, kValue = 21,
                           kDisplay = 22, kEmail = 23, kFeature = 24, kLabel = 25, kSize = 26, kFilename = 27,
                           kManagedId = 28, kOrder = 29, kSchema = 30, kDerived = 31, kGap = 32, kLinkrel = 33,
                           kJsptr = 34, kJsid = 35;
  ICalendarParameterName() = default;
  ICalendarParameterName(ICalendarName n) : ICalendarName(std::move(n)) {}  // NOLINT
};

// Component types: Other is member 0, known types 1 to 15 (`id` 0 to 14).
struct ICalendarComponentType : ICalendarName<ICalendarComponentNames> {
  static constexpr uint8_t kVcalendar = 0, kVevent = 1, kVtodo = 2, kVjournal = 3, kVfreebusy = 4,
                           kVtimezone = 5, kValarm = 6, kStandard = 7, kDaylight = 8, kVavailability = 9,
                           kAvailable = 10, kParticipant = 11, kVlocation = 12, kVresource = 13, kVstatus = 14;
  ICalendarComponentType() = default;
  ICalendarComponentType(ICalendarName n) : ICalendarName(std::move(n)) {}  // NOLINT
};

// Keyword enumerations (members in keyword order).
enum class ICalendarUserType : uint8_t { Individual, Group, Resource, Room, Unknown };
enum class ICalendarFreeBusyType : uint8_t { Free, Busy, BusyUnavailable, BusyTentative };
enum class ICalendarParticipationStatus : uint8_t {
  NeedsAction, Accepted, Declined, Tentative, Delegated, Completed, InProcess, Failed
};
enum class ICalendarRelated : uint8_t { Start, End };
enum class ICalendarRelationshipType : uint8_t {
  Child, Parent, Sibling, Snooze, Concept, DependsOn, Finishtofinish, Finishtostart, First, Next, Refid,
  Starttofinish, Starttostart
};
enum class ICalendarParticipationRole : uint8_t { Chair, ReqParticipant, OptParticipant, NonParticipant, Owner };
enum class ICalendarScheduleAgent : uint8_t { Server, Client, None };
enum class ICalendarScheduleForceSend : uint8_t { Request, Reply };
enum class ICalendarDisplayType : uint8_t { Badge, Graphic, Fullsize, Thumbnail };
enum class ICalendarFeatureType : uint8_t { Audio, Chat, Feed, Moderator, Phone, Screen, Video };
// The link relation registry's 133 names, by position.
struct LinkRelation {
  uint8_t id = 0;
  static const std::string_view kNames[133];
  static std::optional<LinkRelation> find(std::string_view text);
  std::string_view as_str() const { return kNames[id]; }
  friend bool operator==(LinkRelation, LinkRelation) = default;
};
enum class ICalendarMethod : uint8_t { Publish, Request, Reply, Add, Cancel, Refresh, Counter, Declinecounter };
enum class ICalendarClassification : uint8_t { Public, Private, Confidential };
enum class ICalendarStatus : uint8_t {
  Tentative, Confirmed, Cancelled, NeedsAction, Completed, InProcess, Draft, Final, Failed, Pending
};
enum class ICalendarTransparency : uint8_t { Opaque, Transparent };
enum class ICalendarAction : uint8_t { Audio, Display, Email, Procedure };
enum class ICalendarParticipantType : uint8_t {
  Active, Inactive, Sponsor, Contact, BookingContact, EmergencyContact, PublicityContact, PlannerContact,
  Performer, Speaker
};
enum class ICalendarResourceType : uint8_t { Projector, Room, RemoteConferenceAudio, RemoteConferenceVideo };
enum class ICalendarProximity : uint8_t { Arrive, Depart, Connect, Disconnect };

// A URI: its text, or decoded inline data.
struct ICalendarUri {
  std::variant<std::string, Data> value;
  friend bool operator==(const ICalendarUri&, const ICalendarUri&) = default;
};
struct ICalendarNull {
  friend bool operator==(ICalendarNull, ICalendarNull) = default;
};
struct ICalendarText {
  std::string text;
  friend bool operator==(const ICalendarText&, const ICalendarText&) = default;
};

struct ICalendarParameterValue {
  // Member order: Text, Integer, Bool, Uri, Cutype, Fbtype, Partstat,
  // Related, Reltype, Role, ScheduleAgent, ScheduleForceSend, Value, Display,
  // Feature, Duration, Linkrel, Null.
  std::variant<ICalendarText, uint64_t, bool, ICalendarUri, ICalendarUserType, ICalendarFreeBusyType,
               ICalendarParticipationStatus, ICalendarRelated, ICalendarRelationshipType,
               ICalendarParticipationRole, ICalendarScheduleAgent, ICalendarScheduleForceSend, ICalendarValueType,
               ICalendarDisplayType, ICalendarFeatureType, ICalendarDuration, LinkRelation, ICalendarNull>
      value;
  friend bool operator==(const ICalendarParameterValue&, const ICalendarParameterValue&) = default;
};

struct ICalendarParameter {
  ICalendarParameterName name;
  ICalendarParameterValue value;
  friend bool operator==(const ICalendarParameter&, const ICalendarParameter&) = default;
};

enum class ICalendarFrequency : uint8_t { Yearly, Monthly, Weekly, Daily, Hourly, Minutely, Secondly };
enum class ICalendarWeekday : uint8_t { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
enum class ICalendarSkip : uint8_t { Omit, Backward, Forward };
struct ICalendarDay {
  std::optional<int16_t> ordwk;
  ICalendarWeekday weekday = ICalendarWeekday::Sunday;
  friend bool operator==(const ICalendarDay&, const ICalendarDay&) = default;
};
// A month number; -n is the leap month of month n.
using ICalendarMonth = int8_t;

class Parser;
class FoldedWriter;

struct ICalendarRecurrenceRule {
  ICalendarFrequency freq = ICalendarFrequency::Yearly;
  std::optional<PartialDateTime> until;
  std::optional<uint32_t> count;
  std::optional<uint16_t> interval;
  std::vector<uint8_t> bysecond;
  std::vector<uint8_t> byminute;
  std::vector<uint8_t> byhour;
  std::vector<ICalendarDay> byday;
  std::vector<int8_t> bymonthday;
  std::vector<int16_t> byyearday;
  std::vector<int8_t> byweekno;
  std::vector<ICalendarMonth> bymonth;
  std::vector<int32_t> bysetpos;
  std::optional<ICalendarWeekday> wkst;
  std::optional<CalendarScale> rscale;
  std::optional<ICalendarSkip> skip;
  friend bool operator==(const ICalendarRecurrenceRule&, const ICalendarRecurrenceRule&) = default;

  // Reads the rest of the line after ":"; the rule, or its text as written
  // (unfolded) when it does not read or has no FREQ. Numbers too large for
  // their field saturate at the field's bounds.
  static std::expected<ICalendarRecurrenceRule, std::string> read(Parser& parser);
};

// A start and either an end or a duration.
using generic::calendar::ICalendarPeriod;

struct ICalendarBinary {
  std::string bytes;
  friend bool operator==(const ICalendarBinary&, const ICalendarBinary&) = default;
};

struct ICalendarValue {
  // Member order: Binary, Boolean, Uri, PartialDateTime, Duration,
  // RecurrenceRule, Period, Float, Integer, Text, CalendarScale, Method,
  // Classification, Status, Transparency, Action, BusyType, ParticipantType,
  // ResourceType, Proximity.
  std::variant<ICalendarBinary, bool, ICalendarUri, PartialDateTime, ICalendarDuration,
               Box<ICalendarRecurrenceRule>, Box<ICalendarPeriod>, double, int64_t, ICalendarText, CalendarScale,
               ICalendarMethod, ICalendarClassification, ICalendarStatus, ICalendarTransparency, ICalendarAction,
               ICalendarFreeBusyType, ICalendarParticipantType, ICalendarResourceType, ICalendarProximity>
      value;
  friend bool operator==(const ICalendarValue&, const ICalendarValue&) = default;
};

struct ICalendarEntry {
  ICalendarProperty name;
  std::vector<ICalendarParameter> params;
  std::vector<ICalendarValue> values;
  friend bool operator==(const ICalendarEntry&, const ICalendarEntry&) = default;

  // Writes the content line, its line end included (writer_icalendar.cc).
  bool write_to(FoldedWriter& writer) const;
};

struct ICalendarComponent {
  ICalendarComponentType component_type;
  std::vector<ICalendarEntry> entries;
  std::vector<uint32_t> component_ids;
  friend bool operator==(const ICalendarComponent&, const ICalendarComponent&) = default;
};

struct ICalendar {
  std::vector<ICalendarComponent> components;
  friend bool operator==(const ICalendar&, const ICalendar&) = default;

  // The iCalendar text (writer_icalendar.cc): every component reachable from
  // component 0, depth first, each once; lines folded at 75 octets. What
  // reached the sink before a failure stays there.
  WriteResult write_to(TextSink sink) const;
  std::expected<std::string, WriteError> to_text() const;
  // The length in octets of that text, counted without building it; after
  // a failure (a model text that is not UTF-8) the octets before it.
  uint64_t text_size() const;
};

}  // namespace v1::quillet
