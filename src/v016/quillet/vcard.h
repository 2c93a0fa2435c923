// The contact card model: entries (content lines) with their property,
// parameters and values, and the vCard vocabulary.
//
// Field order and variant numbers are the version 0.16 store's archived
// layout: each std::variant lists its alternatives in variant-number order
// (index() is the stored tag), each record its fields in declaration order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "v016/quillet/values.h"

namespace v016::quillet {

// The properties, by variant number (0 a name not in the table, kept as
// written; 1 to 52 the fixed names of generic::calendar::kVCardPropertyNames).
struct VCardProperty {
  uint8_t id = 0;
  std::string other;

  static constexpr uint8_t kOther = 0, kBegin = 1, kEnd = 2, kKind = 4, kN = 7, kNickname = 8, kPhoto = 9,
                           kBday = 10, kGender = 12, kAdr = 13, kTel = 14, kOrg = 23, kCategories = 26,
                           kNote = 27, kRev = 29, kSound = 30, kClientpidmap = 32, kVersion = 34, kKey = 35,
                           kGramgender = 48, kLogo = 22;

  static VCardProperty fixed(uint8_t id) { return VCardProperty{id, {}}; }
  static VCardProperty free_form(std::string name) { return VCardProperty{kOther, std::move(name)}; }
  static std::optional<VCardProperty> parse(std::string_view name);
  std::string_view as_str() const;
  friend bool operator==(const VCardProperty&, const VCardProperty&) = default;
};

// VALUE names 0 to 11; 12 to 14 occur only as property defaults.
enum class VCardValueType : uint8_t {
  Boolean = 0, Date, DateAndOrTime, DateTime, Float, Integer, LanguageTag, Text, Time, Timestamp, Uri, UtcOffset,
  Kind, Sex, GramGender
};
inline constexpr std::string_view kVCardValueTypeNames[] = {
    "boolean", "date", "date-and-or-time", "date-time", "float", "integer", "language-tag", "text", "time",
    "timestamp", "uri", "utc-offset"};

enum class VCardValueSeparator : uint8_t { Single = 0, CommaList = 1, Components = 2, ComponentLists = 3, Skip = 4 };

// The default value type and separator of a property.
std::pair<VCardValueType, VCardValueSeparator> value_format(const VCardProperty& property);

inline constexpr std::string_view kVCardParameterNames[] = {
    "", "LANGUAGE", "VALUE", "PREF", "ALTID", "PID", "TYPE", "MEDIATYPE", "CALSCALE", "SORT-AS", "GEO", "TZ",
    "INDEX", "LEVEL", "GROUP", "CC", "AUTHOR", "AUTHOR-NAME", "CREATED", "DERIVED", "LABEL", "PHONETIC",
    "PROP-ID", "SCRIPT", "SERVICE-TYPE", "USERNAME", "JSPTR", "JSCOMPS"};

struct VCardParameterName {
  uint8_t id = 0;  // 0 a name not in the table
  std::string other;
  static constexpr uint8_t kValue = 2, kPref = 3, kType = 6, kMediatype = 7, kCalscale = 8, kIndex = 12,
                           kLevel = 13, kCreated = 18, kDerived = 19, kPhonetic = 21, kJscomps = 27;
  static VCardParameterName fixed(uint8_t id) { return VCardParameterName{id, {}}; }
  static VCardParameterName free_form(std::string name) { return VCardParameterName{0, std::move(name)}; }
  std::string_view as_str() const { return id == 0 ? std::string_view(other) : kVCardParameterNames[id]; }
  friend bool operator==(const VCardParameterName&, const VCardParameterName&) = default;
};

inline constexpr std::string_view kVCardTypeWords[] = {
    "work", "home", "billing", "delivery", "contact", "acquaintance", "friend", "met", "co-worker", "colleague",
    "co-resident", "neighbor", "child", "parent", "sibling", "spouse", "kin", "muse", "crush", "date",
    "sweetheart", "me", "agent", "emergency", "text", "voice", "fax", "cell", "video", "pager", "textphone",
    "main-number"};
enum class VCardType : uint8_t { Work = 0, Home = 1, Cell = 27, Voice = 25, Fax = 26 };
std::optional<VCardType> parse_vcard_type(std::string_view word);

inline constexpr std::string_view kVCardLevelWords[] = {"beginner", "average", "expert", "high", "medium", "low"};
enum class VCardLevel : uint8_t {};
inline constexpr std::string_view kVCardPhoneticWords[] = {"ipa", "jyut", "piny", "script"};
enum class VCardPhonetic : uint8_t {};
inline constexpr std::string_view kVCardKindWords[] = {"individual", "group", "org", "location", "application",
                                                       "device"};
enum class VCardKind : uint8_t { Individual = 0, Group = 1, Org = 2 };
inline constexpr std::string_view kVCardSexWords[] = {"M", "F", "O", "N", "U"};
enum class VCardSex : uint8_t { M = 0, F = 1 };
inline constexpr std::string_view kVCardGramGenderWords[] = {"animate",   "common",    "feminine",
                                                             "inanimate", "masculine", "neuter"};
enum class VCardGramGender : uint8_t {};

// One JSCOMPS item: 0 a position (index, sub-index; 0 when none), 1 a text.
struct VCardJsPosition {
  uint32_t position = 0;
  uint32_t sub_position = 0;
  friend bool operator==(const VCardJsPosition&, const VCardJsPosition&) = default;
};
using VCardJsComp = std::variant<VCardJsPosition, std::string>;

struct VCardParamNull {
  friend bool operator==(VCardParamNull, VCardParamNull) = default;
};
struct VCardTimestamp {
  int64_t seconds = 0;  // since 1970-01-01T00:00:00Z
  friend bool operator==(const VCardTimestamp&, const VCardTimestamp&) = default;
};

// Alternatives in stored order: Text, Integer, Timestamp, Bool, ValueType,
// Type, Calscale, Level, Phonetic, Jscomps, Null.
using VCardParameterValue =
    std::variant<std::string, uint32_t, VCardTimestamp, bool, VCardValueType, VCardType, CalendarScale, VCardLevel,
                 VCardPhonetic, std::vector<VCardJsComp>, VCardParamNull>;

struct VCardParameter {
  VCardParameterName name;
  VCardParameterValue value;
  friend bool operator==(const VCardParameter&, const VCardParameter&) = default;
};

struct VCardText {
  std::string text;
  friend bool operator==(const VCardText&, const VCardText&) = default;
};
struct VCardComponent {
  std::vector<std::string> texts;
  friend bool operator==(const VCardComponent&, const VCardComponent&) = default;
};

// Alternatives in stored order: Text, Integer, Float, Boolean,
// PartialDateTime, Binary, Sex, GramGender, Kind, Component.
using VCardValue = std::variant<VCardText, int64_t, double, bool, PartialDateTime, Data, VCardSex, VCardGramGender,
                                VCardKind, VCardComponent>;

struct VCardEntry {
  std::optional<std::string> group;
  VCardProperty name;
  std::vector<VCardParameter> params;
  std::vector<VCardValue> values;
  friend bool operator==(const VCardEntry&, const VCardEntry&) = default;
};

// The version a card is written in: 20, 21, 30 or 40.
enum class VCardVersion : uint8_t { V2_0 = 20, V2_1 = 21, V3_0 = 30, V4_0 = 40 };
std::string_view as_str(VCardVersion version);

struct VCard {
  std::vector<VCardEntry> entries;
  friend bool operator==(const VCard&, const VCard&) = default;

  // The version the card declares: its first VERSION entry's first text
  // ("4.0", "3.0", "2.1", "2.0"), 4.0 for anything else.
  VCardVersion declared_version() const;
  // Appends the card as vCard text in `version`; false (never, into a
  // string) when a formatting step failed.
  static bool write_text(const std::vector<VCardEntry>& entries, std::string& out, VCardVersion version);
};

// The media type a TYPE word stands for with binary data of a property
// (PHOTO with JPEG gives image/jpeg); none when it implies none.
std::optional<std::string> legacy_media_type(std::string_view property, std::string_view type_word);

}  // namespace v016::quillet
