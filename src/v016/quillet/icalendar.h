// The in-memory form of a parsed iCalendar object: components held flat
// with child indexes, their entries (content lines), parameters and values.
//
// Field order and variant numbers are the version 0.16 store's archived
// layout: every std::variant below lists its alternatives in variant-number
// order (index() is the stored tag), and every record its fields in
// declaration order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "v016/quillet/icalendar_words.h"
#include "v016/quillet/values.h"

namespace v016::quillet {

// A deep-copied, compared-by-value owning pointer (for the large values a
// variant holds out of line).
template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

// A URI value: 0 inline data of a "data:" URI, 1 the URI text as written.
struct UriLocation {
  std::string text;
  friend bool operator==(const UriLocation&, const UriLocation&) = default;
};
using Uri = std::variant<Data, UriLocation>;

// --- Parameters -------------------------------------------------------------

// 36 fixed names (1 to 36); 0 is a name not among them, kept as written.
inline constexpr std::string_view kICalendarParameterNames[] = {
    "", "ALTREP", "CN", "CUTYPE", "DELEGATED-FROM", "DELEGATED-TO", "DIR", "FMTTYPE", "FBTYPE", "LANGUAGE",
    "MEMBER", "PARTSTAT", "RANGE", "RELATED", "RELTYPE", "ROLE", "RSVP", "SCHEDULE-AGENT", "SCHEDULE-FORCE-SEND",
    "SCHEDULE-STATUS", "SENT-BY", "TZID", "VALUE", "DISPLAY", "EMAIL", "FEATURE", "LABEL", "SIZE", "FILENAME",
    "MANAGED-ID", "ORDER", "SCHEMA", "DERIVED", "GAP", "LINKREL", "JSPTR", "JSID"};

struct ICalendarParameterName {
  enum Id : uint8_t {
    Other = 0, Altrep, Cn, Cutype, DelegatedFrom, DelegatedTo, Dir, Fmttype, Fbtype, Language, Member, Partstat,
    Range, Related, Reltype, Role, Rsvp, ScheduleAgent, ScheduleForceSend, ScheduleStatus, SentBy, Tzid, Value,
    Display, Email, Feature, Label, Size, Filename, ManagedId, Order, Schema, Derived, Gap, Linkrel, Jsptr, Jsid
  };
  Id id = Other;
  std::string other;  // the name as written, for Other

  ICalendarParameterName() = default;
  ICalendarParameterName(Id i) : id(i) {}  // NOLINT: implicit by design
  static ICalendarParameterName free_form(std::string name) {
    ICalendarParameterName n;
    n.other = std::move(name);
    return n;
  }
  // The fixed name matching `name` ignoring ASCII case; none otherwise.
  static std::optional<ICalendarParameterName> parse(std::string_view name);
  std::string_view as_str() const { return id == Other ? std::string_view(other) : kICalendarParameterNames[id]; }
  friend bool operator==(const ICalendarParameterName&, const ICalendarParameterName&) = default;
};

struct ParamNull {
  friend bool operator==(ParamNull, ParamNull) = default;
};

// Alternatives in stored order: Text, Integer, Bool, Uri, Cutype, Fbtype,
// Partstat, Related, Reltype, Role, ScheduleAgent, ScheduleForceSend,
// Value, Display, Feature, Duration, Linkrel, Null.
using ICalendarParameterValue =
    std::variant<std::string, uint64_t, bool, Uri, ICalendarUserType, ICalendarFreeBusyType,
                 ICalendarParticipationStatus, ICalendarRelated, ICalendarRelationshipType,
                 ICalendarParticipationRole, ICalendarScheduleAgent, ICalendarScheduleForceSend, ICalendarValueType,
                 ICalendarDisplayType, ICalendarFeatureType, ICalendarDuration, LinkRelation, ParamNull>;

enum class ParamKind : uint8_t {
  Text = 0, Integer, Bool, Uri, Cutype, Fbtype, Partstat, Related, Reltype, Role, ScheduleAgent, ScheduleForceSend,
  Value, Display, Feature, Duration, Linkrel, Null
};
inline ParamKind kind_of(const ICalendarParameterValue& v) { return static_cast<ParamKind>(v.index()); }

// The text form of a parameter value: the text, "TRUE"/"FALSE", a URI's text
// (a data URI's media type), an enumeration's word; none for integers,
// durations, no value and a data URI without media type.
std::optional<std::string_view> as_text(const ICalendarParameterValue& value);

struct ICalendarParameter {
  ICalendarParameterName name;
  ICalendarParameterValue value;
  friend bool operator==(const ICalendarParameter&, const ICalendarParameter&) = default;
};

// --- Recurrence rule --------------------------------------------------------

struct ICalendarDay {
  std::optional<int16_t> ordinal;
  ICalendarWeekday weekday = ICalendarWeekday::Sunday;
  friend bool operator==(const ICalendarDay&, const ICalendarDay&) = default;
  // [+-][digits] and a two-letter weekday, nothing else.
  static std::optional<ICalendarDay> parse(std::string_view text);
};

// A plain month holds its number; a leap month ("5L") its number negated.
using ICalendarMonth = int8_t;

class Parser;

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

  // Reads the rest of the content line (the parser stands after its ':'):
  // the rule, or the value's raw text when it is no usable rule.
  static std::variant<ICalendarRecurrenceRule, std::string> parse(Parser& parser);
  // The RRULE value text (FREQ=...;...).
  void write_to(std::string& out) const;
};

// --- Values -----------------------------------------------------------------

// A PERIOD: 0 start and end, 1 start and duration.
using ICalendarPeriod = std::variant<std::pair<PartialDateTime, PartialDateTime>,
                                     std::pair<PartialDateTime, ICalendarDuration>>;
// start "/" end, or start "/" duration; none when the text is no period.
std::optional<ICalendarPeriod> parse_period(std::string_view text);
// The date-time form of the start, "/", the end's date-time form or the
// duration text.
void write_period(const ICalendarPeriod& period, std::string& out);

struct Binary {
  std::string bytes;
  friend bool operator==(const Binary&, const Binary&) = default;
};
struct Text {
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};

// Alternatives in stored order: Binary, Boolean, Uri, PartialDateTime,
// Duration, RecurrenceRule, Period, Float, Integer, Text, CalendarScale,
// Method, Classification, Status, Transparency, Action, BusyType,
// ParticipantType, ResourceType, Proximity.
using ICalendarValue =
    std::variant<Binary, bool, Uri, PartialDateTime, ICalendarDuration, Box<ICalendarRecurrenceRule>,
                 ICalendarPeriod, double, int64_t, Text, CalendarScale, ICalendarMethod, ICalendarClassification,
                 ICalendarStatus, ICalendarTransparency, ICalendarAction, ICalendarFreeBusyType,
                 ICalendarParticipantType, ICalendarResourceType, ICalendarProximity>;

enum class ValueKind : uint8_t {
  Binary = 0, Boolean, Uri, PartialDateTime, Duration, RecurrenceRule, Period, Float, Integer, Text,
  CalendarScale, Method, Classification, Status, Transparency, Action, BusyType, ParticipantType, ResourceType,
  Proximity
};
inline ValueKind kind_of(const ICalendarValue& v) { return static_cast<ValueKind>(v.index()); }

// The text of a text value, a URI's text (a data URI's media type) or an
// enumeration's word; none for every other kind.
std::optional<std::string_view> as_text(const ICalendarValue& value);

// --- Properties and components ----------------------------------------------

// The default kind of a property's values: a value type (0 to 16), or one of
// the property-specific enumerations, held in one byte as 17 to 26.
enum class ICalendarValueKind : uint8_t {
  CalendarScale = 17, Method, Classification, Status, Transparency, Action, BusyType, ParticipantType,
  ResourceType, Proximity
};
inline ICalendarValueKind value_kind_of(ICalendarValueType t) { return static_cast<ICalendarValueKind>(t); }
inline bool is_value_type(ICalendarValueKind k) { return static_cast<uint8_t>(k) <= 16; }

enum class ValueSeparator : uint8_t { None = 0, Comma = 1, Semicolon = 2 };

struct ICalendarProperty {
  // The variant number (0 to 78); 2 is a name not in the table.
  uint8_t id = generic::calendar::kICalendarPropertyOther;
  std::string other;

  static constexpr uint8_t kBegin = 0, kEnd = 1, kOther = 2, kCategories = 8, kGeo = 12, kDtstart = 22,
                           kFreebusy = 24, kTzid = 26, kRdate = 40, kExdate = 38, kRrule = 41, kExrule = 39,
                           kRequestStatus = 49, kVersion = 6;

  static ICalendarProperty fixed(uint8_t id) { return ICalendarProperty{id, {}}; }
  static ICalendarProperty free_form(std::string name) { return ICalendarProperty{kOther, std::move(name)}; }
  // The fixed property named `name` (ASCII case ignored); never Other.
  static std::optional<ICalendarProperty> parse(std::string_view name);
  std::string_view as_str() const;
  std::pair<ICalendarValueKind, ValueSeparator> value_kind() const;
  friend bool operator==(const ICalendarProperty&, const ICalendarProperty&) = default;
};

inline constexpr std::string_view kICalendarComponentNames[] = {
    "", "VCALENDAR", "VEVENT", "VTODO", "VJOURNAL", "VFREEBUSY", "VTIMEZONE", "VALARM", "STANDARD", "DAYLIGHT",
    "VAVAILABILITY", "AVAILABLE", "PARTICIPANT", "VLOCATION", "VRESOURCE", "VSTATUS"};

struct ICalendarComponentType {
  enum Id : uint8_t {
    Other = 0, VCalendar, VEvent, VTodo, VJournal, VFreebusy, VTimezone, VAlarm, Standard, Daylight,
    VAvailability, Available, Participant, VLocation, VResource, VStatus
  };
  Id id = Other;
  std::string other;

  ICalendarComponentType() = default;
  ICalendarComponentType(Id i) : id(i) {}  // NOLINT: implicit by design
  static ICalendarComponentType free_form(std::string name) {
    ICalendarComponentType t;
    t.other = std::move(name);
    return t;
  }
  // One of the fifteen fixed types (ASCII case ignored); never Other.
  static std::optional<ICalendarComponentType> parse(std::string_view name);
  std::string_view as_str() const { return id == Other ? std::string_view(other) : kICalendarComponentNames[id]; }
  friend bool operator==(const ICalendarComponentType&, const ICalendarComponentType&) = default;
};

struct ICalendarEntry {
  ICalendarProperty name;
  std::vector<ICalendarParameter> params;
  std::vector<ICalendarValue> values;
  friend bool operator==(const ICalendarEntry&, const ICalendarEntry&) = default;
};

struct ICalendarComponent {
  ICalendarComponentType component_type;
  std::vector<ICalendarEntry> entries;
  std::vector<uint32_t> component_ids;
  friend bool operator==(const ICalendarComponent&, const ICalendarComponent&) = default;
};

// Component 0 is the outermost; every other is reachable from it through
// component_ids, and a child's index is larger than its parent's.
struct ICalendar {
  std::vector<ICalendarComponent> components;
  friend bool operator==(const ICalendar&, const ICalendar&) = default;

  // The whole calendar as text (icalendar_writer.cc).
  void write_to(std::string& out) const;
  std::string to_string() const {
    std::string out;
    write_to(out);
    return out;
  }
};

// The DATE form, or the DATE-TIME form when `type` is DATE-TIME.
void write_date_time(const PartialDateTime& value, ICalendarValueType type, std::string& out);

// Reads a DATE (yyyymmdd, blanks skipped anywhere); true once the day's
// second digit was read.
bool parse_date(ByteCursor& cursor, PartialDateTime& target);
// hhmmss (blanks skipped), then an optional UTC offset.
bool parse_time(ByteCursor& cursor, PartialDateTime& target);

}  // namespace v016::quillet
