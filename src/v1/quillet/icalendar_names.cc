// The iCalendar vocabularies and their lookups: property, parameter,
// component and value type names, the default value kind and separator of
// each property, and the link relation names.
#include "generic/calendar/names.h"
#include "v1/quillet/icalendar.h"
#include "v1/quillet/word_table.h"

namespace v1::quillet {
namespace {

using generic::calendar::find_word;
using T = ICalendarValueType;
using S = ICalendarValueSeparator;

constexpr std::string_view kParameterNames[] = {
    "ALTREP", "CN", "CUTYPE", "DELEGATED-FROM", "DELEGATED-TO", "DIR", "FMTTYPE", "FBTYPE", "LANGUAGE", "MEMBER",
    "PARTSTAT", "RANGE", "RELATED", "RELTYPE", "ROLE", "RSVP", "SCHEDULE-AGENT", "SCHEDULE-FORCE-SEND",
    "SCHEDULE-STATUS", "SENT-BY", "TZID", "VALUE", "DISPLAY", "EMAIL", "FEATURE", "LABEL", "SIZE", "FILENAME",
    "MANAGED-ID", "ORDER", "SCHEMA", "DERIVED", "GAP", "LINKREL", "JSPTR", "JSID"};
constexpr std::string_view kComponentNames[] = {
    "VCALENDAR", "VEVENT", "VTODO", "VJOURNAL", "VFREEBUSY", "VTIMEZONE", "VALARM", "STANDARD", "DAYLIGHT",
    "VAVAILABILITY", "AVAILABLE", "PARTICIPANT", "VLOCATION", "VRESOURCE", "VSTATUS"};

constexpr ICalendarProperty::ValueInfo kPropertyInfo[ICalendarPropertyNames::kCount] = {
    {T::Text, S::None},        {T::Text, S::None},           {T::Text, S::Semicolon},
    {T::CalendarScale, S::None}, {T::Method, S::None},       {T::Text, S::None},
    {T::Text, S::None},        {T::Uri, S::None},            {T::Text, S::Comma},
    {T::Classification, S::None}, {T::Text, S::None},        {T::Text, S::None},
    {T::Float, S::Semicolon},  {T::Text, S::None},           {T::Integer, S::None},
    {T::Integer, S::None},     {T::Text, S::Comma},          {T::Status, S::None},
    {T::Text, S::None},        {T::DateTime, S::None},       {T::DateTime, S::None},
    {T::DateTime, S::None},    {T::DateTime, S::None},       {T::Duration, S::None},
    {T::Period, S::Comma},     {T::Transparency, S::None},   {T::Text, S::None},
    {T::Text, S::None},        {T::UtcOffset, S::None},      {T::UtcOffset, S::None},
    {T::Uri, S::None},         {T::Uri, S::None},            {T::Text, S::None},
    {T::Uri, S::None},         {T::DateTime, S::None},       {T::Text, S::None},
    {T::Uri, S::None},         {T::Text, S::None},           {T::DateTime, S::Comma},
    {T::Recur, S::None},       {T::DateTime, S::Comma},      {T::Recur, S::None},
    {T::Action, S::None},      {T::Integer, S::None},        {T::Duration, S::None},
    {T::DateTime, S::None},    {T::DateTime, S::None},       {T::DateTime, S::None},
    {T::Integer, S::None},     {T::Text, S::Semicolon},      {T::Text, S::None},
    {T::DateTime, S::None},    {T::Text, S::None},           {T::BusyType, S::None},
    {T::Text, S::None},        {T::Duration, S::None},       {T::Uri, S::None},
    {T::Text, S::None},        {T::Uri, S::None},            {T::Uri, S::None},
    {T::Uri, S::None},         {T::Text, S::Comma},          {T::ParticipantType, S::None},
    {T::ResourceType, S::None}, {T::Text, S::None},          {T::Text, S::None},
    {T::DateTime, S::None},    {T::Proximity, S::None},      {T::Uri, S::None},
    {T::Uri, S::None},         {T::Text, S::None},           {T::Uri, S::None},
    {T::Boolean, S::None},     {T::Text, S::None},           {T::Text, S::None},
    {T::Duration, S::None},    {T::Uri, S::None},            {T::Text, S::None},
    {T::Text, S::None},
};

std::optional<uint8_t> find_sized(std::span<const std::string_view> words, std::string_view text, std::size_t min,
                                  std::size_t max) {
  if (text.size() < min || text.size() > max) return std::nullopt;
  return find_word(words, text);
}

}  // namespace

std::string_view ICalendarPropertyNames::name(uint8_t id) { return generic::calendar::kICalendarPropertyNames[id]; }
std::optional<uint8_t> ICalendarPropertyNames::find(std::string_view name) {
  static const WordTable table(generic::calendar::kICalendarPropertyNames);
  if (name.size() < 3 || name.size() > 18) return std::nullopt;
  return table.find(name);
}
std::string_view ICalendarParameterNames::name(uint8_t id) { return kParameterNames[id]; }
std::optional<uint8_t> ICalendarParameterNames::find(std::string_view name) {
  static const WordTable table(kParameterNames);
  if (name.size() < 2 || name.size() > 19) return std::nullopt;
  return table.find(name);
}
std::string_view ICalendarComponentNames::name(uint8_t id) { return kComponentNames[id]; }
std::optional<uint8_t> ICalendarComponentNames::find(std::string_view name) {
  static const WordTable table(kComponentNames);
  if (name.size() < 5 || name.size() > 13) return std::nullopt;
  return table.find(name);
}

std::optional<ICalendarValueType> find_icalendar_value_type(std::string_view text) {
  const auto i = find_sized(kICalendarValueTypeNames, text, 3, 13);
  if (!i) return std::nullopt;
  return static_cast<ICalendarValueType>(*i);
}

ICalendarProperty::ValueInfo ICalendarProperty::value_info() const { return kPropertyInfo[member()]; }

const std::string_view LinkRelation::kNames[133] = {
    "about", "acl", "alternate", "amphtml", "api-catalog", "appendix", "apple-touch-icon",
    "apple-touch-startup-image", "archives", "author", "blocked-by", "bookmark", "c2pa-manifest", "canonical",
    "chapter", "cite-as", "collection", "compression-dictionary", "contents", "convertedfrom", "copyright",
    "create-form", "current", "deprecation", "describedby", "describes", "disclosure", "dns-prefetch",
    "duplicate", "edit", "edit-form", "edit-media", "enclosure", "external", "first", "geofeed", "glossary",
    "help", "hosts", "hub", "ice-server", "icon", "index", "intervalafter", "intervalbefore",
    "intervalcontains", "intervaldisjoint", "intervalduring", "intervalequals", "intervalfinishedby",
    "intervalfinishes", "intervalin", "intervalmeets", "intervalmetby", "intervaloverlappedby",
    "intervaloverlaps", "intervalstartedby", "intervalstarts", "item", "last", "latest-version", "license",
    "linkset", "lrdd", "manifest", "mask-icon", "me", "media-feed", "memento", "micropub", "modulepreload",
    "monitor", "monitor-group", "next", "next-archive", "nofollow", "noopener", "noreferrer", "opener",
    "openid2.local_id", "openid2.provider", "original", "p3pv1", "payment", "pingback", "preconnect",
    "predecessor-version", "prefetch", "preload", "prerender", "prev", "preview", "previous", "prev-archive",
    "privacy-policy", "profile", "publication", "rdap-active", "rdap-bottom", "rdap-down", "rdap-top",
    "rdap-up", "related", "restconf", "replies", "ruleinput", "search", "section", "self", "service",
    "service-desc", "service-doc", "service-meta", "sip-trunking-capability", "sponsored", "start", "status",
    "stylesheet", "subsection", "successor-version", "sunset", "tag", "terms-of-service", "timegate", "timemap",
    "type", "ugc", "up", "version-history", "via", "webmention", "working-copy", "working-copy-of",
};

std::optional<LinkRelation> LinkRelation::find(std::string_view text) {
  static const WordTable table(kNames);
  const auto i = table.find(text);
  if (!i) return std::nullopt;
  return LinkRelation{*i};
}

}  // namespace v1::quillet
