// The contact card model: a card's entries (content lines) with group,
// property, parameters and values, and the vCard vocabulary. Member numbers
// of every enumeration and variant order are fixed: stored forms and
// comparisons by number rely on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "v1/quillet/values.h"
#include "v1/quillet/writer_sink.h"

namespace v1::quillet {

class FoldedWriter;

enum class VCardValueLayout : uint8_t { Single, CommaList, SemicolonList, Structured, Bound };

// Members 0 to 11 are the VALUE keywords; Kind, Sex and GramGender are only
// the default kinds of KIND, GENDER and GRAMGENDER.
enum class VCardValueType : uint8_t {
  Boolean, Date, DateAndOrTime, DateTime, Float, Integer, LanguageTag, Text, Time, Timestamp, Uri, UtcOffset,
  Kind, Sex, GramGender
};
inline constexpr std::string_view kVCardValueTypeNames[] = {
    "boolean", "date", "date-and-or-time", "date-time", "float", "integer", "language-tag", "text", "time",
    "timestamp", "uri", "utc-offset"};

// A property: member 0 (begin) to 51 (jsprop), or a name outside the
// vocabulary kept as written.
struct VCardProperty {
  static constexpr uint8_t kOther = 0xFF;
  static constexpr uint8_t kBegin = 0, kEnd = 1, kKind = 3, kN = 6, kPhoto = 8, kGender = 11, kAdr = 12,
                           kTel = 13, kTz = 17, kLogo = 21, kOrg = 22, kCategories = 25, kNote = 26, kRev = 28,
                           kSound = 29, kVersion = 33, kKey = 34, kCreated = 46, kGramgender = 47,
                           kCount = 52;
  uint8_t id = kOther;
  std::string other;

  static VCardProperty known(uint8_t id) { return VCardProperty{id, {}}; }
  // Names of 1 to 13 bytes, ASCII case ignored.
  static std::optional<VCardProperty> find(std::string_view name);
  bool is_other() const { return id == kOther; }
  // The upper-case keyword, or the name as written.
  std::string_view as_str() const;
  friend bool operator==(const VCardProperty&, const VCardProperty&) = default;

  struct ValueInfo {
    VCardValueType type;
    VCardValueLayout layout;
  };
  // The default value kind and the layout (Other: text, Single).
  ValueInfo value_info() const;
};

// A parameter name: member 0 (language) to 26 (jscomps), or Other.
struct VCardParameterName {
  static constexpr uint8_t kOther = 0xFF;
  static constexpr uint8_t kLanguage = 0, kValue = 1, kPref = 2, kAltid = 3, kPid = 4, kType = 5,
                           kMediatype = 6, kCalscale = 7, kSortAs = 8, kGeo = 9, kTz = 10, kIndex = 11,
                           kLevel = 12, kGroup = 13, kCc = 14, kAuthor = 15, kAuthorName = 16, kCreated = 17,
                           kDerived = 18, kLabel = 19, kPhonetic = 20, kPropId = 21, kScript = 22,
                           kServiceType = 23, kUsername = 24, kJsptr = 25, kJscomps = 26, kCount = 27;
  uint8_t id = kOther;
  std::string other;

  static VCardParameterName known(uint8_t id) { return VCardParameterName{id, {}}; }
  static VCardParameterName named(std::string name) { return VCardParameterName{kOther, std::move(name)}; }
  // Names of 2 to 12 bytes, ASCII case ignored.
  static std::optional<VCardParameterName> find(std::string_view name);
  friend bool operator==(const VCardParameterName&, const VCardParameterName&) = default;
};
extern const std::string_view kVCardParameterNames[VCardParameterName::kCount];

// TYPE keywords, members 0 (work) to 31 (main-number).
enum class VCardType : uint8_t {
  Work, Home, Billing, Delivery, Contact, Acquaintance, Friend, Met, CoWorker, Colleague, CoResident, Neighbor,
  Child, Parent, Sibling, Spouse, Kin, Muse, Crush, Date, Sweetheart, Me, Agent, Emergency, Text, Voice, Fax,
  Cell, Video, Pager, Textphone, MainNumber
};
extern const std::string_view kVCardTypeNames[32];
std::optional<VCardType> find_vcard_type(std::string_view text);

enum class VCardLevel : uint8_t { Beginner, Average, Expert, High, Medium, Low };
enum class VCardPhonetic : uint8_t { Ipa, Jyut, Piny, Script };
enum class VCardKind : uint8_t { Individual, Group, Org, Location, Application, Device };
enum class VCardSex : uint8_t { M, F, O, N, U };
enum class VCardGramGender : uint8_t { Animate, Common, Feminine, Inanimate, Masculine, Neuter };
inline constexpr std::string_view kVCardKindNames[] = {"INDIVIDUAL", "GROUP", "ORG", "LOCATION", "APPLICATION",
                                                       "DEVICE"};
inline constexpr std::string_view kVCardSexNames[] = {"M", "F", "O", "N", "U"};
inline constexpr std::string_view kVCardGramGenderNames[] = {"ANIMATE",   "COMMON",    "FEMININE",
                                                             "INANIMATE", "MASCULINE", "NEUTER"};
std::optional<VCardLevel> find_vcard_level(std::string_view text);
std::optional<VCardPhonetic> find_vcard_phonetic(std::string_view text);
std::optional<VCardKind> find_vcard_kind(std::string_view text);
std::optional<VCardSex> find_vcard_sex(std::string_view text);
std::optional<VCardGramGender> find_vcard_gram_gender(std::string_view text);
std::optional<VCardValueType> find_vcard_value_type(std::string_view text);

// One JSCOMPS item: a separator text or a position pair (second 0 when
// absent).
struct VCardJsPosition {
  uint32_t first = 0;
  uint32_t second = 0;
  friend bool operator==(const VCardJsPosition&, const VCardJsPosition&) = default;
};
struct VCardJsSeparator {
  std::string text;
  friend bool operator==(const VCardJsSeparator&, const VCardJsSeparator&) = default;
};
using VCardJsComp = std::variant<VCardJsSeparator, VCardJsPosition>;

struct VCardTimestamp {
  int64_t seconds = 0;  // Unix seconds
  friend bool operator==(const VCardTimestamp&, const VCardTimestamp&) = default;
};
struct VCardNull {
  friend bool operator==(VCardNull, VCardNull) = default;
};

// Member order: Text, Integer, Timestamp, Bool, ValueType, Type, Calscale,
// Level, Phonetic, Jscomps, Null.
using VCardParameterValue =
    std::variant<std::string, uint32_t, VCardTimestamp, bool, VCardValueType, VCardType, CalendarScale, VCardLevel,
                 VCardPhonetic, std::vector<VCardJsComp>, VCardNull>;

struct VCardParameter {
  VCardParameterName name;
  VCardParameterValue value;
  friend bool operator==(const VCardParameter&, const VCardParameter&) = default;
};

struct VCardText {
  std::string text;
  friend bool operator==(const VCardText&, const VCardText&) = default;
};
// The comma-separated parts of one component of a structured value.
struct VCardComponent {
  std::vector<std::string> texts;
  friend bool operator==(const VCardComponent&, const VCardComponent&) = default;
};

struct VCardValue {
  // Member order: Text, Integer, Float, Boolean, PartialDateTime, Binary,
  // Sex, GramGender, Kind, Component.
  std::variant<VCardText, int64_t, double, bool, PartialDateTime, Box<Data>, VCardSex, VCardGramGender, VCardKind,
               VCardComponent>
      value;
  friend bool operator==(const VCardValue&, const VCardValue&) = default;

  // Text, a keyword's text, or the first part of a component; none
  // otherwise.
  std::optional<std::string_view> as_text() const;
};

struct VCardEntry {
  std::optional<std::string> group;
  VCardProperty name;
  std::vector<VCardParameter> params;
  std::vector<VCardValue> values;
  friend bool operator==(const VCardEntry&, const VCardEntry&) = default;
};

enum class VCardVersion : uint8_t { V2_0 = 20, V2_1 = 21, V3_0 = 30, V4_0 = 40 };

struct VCard {
  std::vector<VCardEntry> entries;
  friend bool operator==(const VCard&, const VCard&) = default;

  // From the first VERSION entry's first value: exactly "2.0", "2.1", "3.0"
  // or "4.0"; none otherwise.
  std::optional<VCardVersion> version() const;

  // The vCard text in `version` (vcard_writer.cc): the header of that
  // version, every entry but BEGIN, END and VERSION in order, the footer;
  // lines folded at 75 octets. What reached the sink before a failure stays
  // there; callers drop it.
  WriteResult write(TextSink sink, VCardVersion version) const;
  std::expected<std::string, WriteError> to_text(VCardVersion version) const;
  // The length in octets of that text, counted without building it; none
  // when writing fails.
  std::optional<uint64_t> text_size(VCardVersion version) const;
  // One entry as a content line of `version`, its line end included (and
  // the empty line after embedded data in 2.1).
  static bool write_properties(const VCardEntry& entry, FoldedWriter& writer, VCardVersion version);

  // Entry by entry, positional (vcard_equality.cc): groups, names,
  // parameters and values compared as parsed; a NaN float equals nothing.
  // REQUIRES: both lists hold at least `count` entries.
  static bool eq(const std::vector<VCardEntry>& a, const std::vector<VCardEntry>& b, std::size_t count);
};

namespace vcard {
// The media type an older card's TYPE text names for binary data of the
// property `property` (upper case): PHOTO with JPEG gives image/jpeg.
std::optional<std::string> legacy_media_type(std::string_view property, std::string_view type_text);
bool is_image_subtype(std::string_view text);

// The vCard 4 date reader: YYYYMMDD, YYYY-MM, YYYY, --MMDD, --MM-DD, --MM, ---DD
// (the shared reader with the dash before the day).
void read_date(ByteCursor& cursor, PartialDateTime& target);
// A date, then "T" and a time; the text back when no part was read.
std::expected<PartialDateTime, std::string> read_date_and_or_time(std::string_view text);
}  // namespace vcard

}  // namespace v1::quillet
