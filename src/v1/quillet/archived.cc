// Archived calendars: the records' layouts are in archived.h.
#include "v1/quillet/archived.h"

#include <bit>
#include <limits>

#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "v1/quillet/icalendar_words.h"
#include "v1/quillet/vcard.h"
#include "v1/types/archived_string.h"

namespace v1::quillet {
namespace {

using ArchiveResult = std::expected<void, std::string>;
using ArchivePosition = std::expected<std::size_t, std::string>;

std::unexpected<std::string> archived_out_of_range() { return std::unexpected(std::string("archive offset out of range")); }

// Appends records to an archive image.
class CalendarImageWriter {
 public:
  explicit CalendarImageWriter(std::vector<uint8_t>& out) : out_(out) {}

  std::size_t position() const { return out_.size(); }
  void u8(uint8_t v) { out_.push_back(v); }
  template <class T>
  void le(T v) {
    platform::codec::put_fixed_le(out_, v);
  }
  // Zeros up to the end of a record of `size` bytes that began at `start`.
  void pad_record(std::size_t start, std::size_t size) { out_.resize(start + size, 0); }

  // The bytes of a text stored out of line (longer than 8 bytes).
  ArchivePosition text_bytes(std::string_view text) { return v1::types::lay_archived_string(out_, text); }
  ArchiveResult text_field(std::string_view text, std::size_t text_pos) {
    return v1::types::put_archived_string(out_, text, position(), text_pos);
  }
  ArchiveResult relative(std::size_t target) {
    const int64_t rel = static_cast<int64_t>(target) - static_cast<int64_t>(position());
    if (rel < std::numeric_limits<int32_t>::min() || rel > std::numeric_limits<int32_t>::max())
      return archived_out_of_range();
    le(static_cast<int32_t>(rel));
    return {};
  }
  // An empty list points where its array would have started, as every
  // archive of the store does; the store's checks refuse a pointer outside
  // the data laid before the record.
  ArchiveResult list_field(ArchivedListPlace place) {
    if (place.count > std::numeric_limits<uint32_t>::max()) return archived_out_of_range();
    TW_CHECK(relative(place.position));
    le(static_cast<uint32_t>(place.count));
    return {};
  }
  // An array of numbers; its position.
  template <class T>
  ArchivedListPlace numbers(const std::vector<T>& list) {
    const std::size_t at = position();
    for (const T v : list) le(v);
    return {at, list.size()};
  }
  ArchivedListPlace bytes(std::string_view data) {
    const std::size_t at = position();
    out_.insert(out_.end(), data.begin(), data.end());
    return {at, data.size()};
  }

 private:
  std::vector<uint8_t>& out_;
};

// Lays each element's out-of-line data, then the element array.
template <class T, class Lay, class Put>
std::expected<ArchivedListPlace, std::string> archived_lay_record_list(CalendarImageWriter& w, const std::vector<T>& items,
                                                              Lay lay, Put put) {
  using Places = typename decltype(lay(items.front()))::value_type;
  std::vector<Places> places;
  places.reserve(items.size());
  for (const T& item : items) {
    TW_TRY(Places p, lay(item));
    places.push_back(std::move(p));
  }
  const std::size_t at = w.position();
  for (std::size_t i = 0; i < items.size(); ++i) TW_CHECK(put(items[i], places[i]));
  return ArchivedListPlace{at, items.size()};
}

void archived_put_optional_u8(CalendarImageWriter& w, std::optional<uint8_t> v) {
  w.u8(v ? 1 : 0);
  w.u8(v.value_or(0));
}

void archived_put_date_time(CalendarImageWriter& w, const PartialDateTime& t) {
  w.u8(t.year ? 1 : 0);
  w.le(t.year.value_or(0));
  for (const auto& part : {t.month, t.day, t.hour, t.minute, t.second, t.tz_hour, t.tz_minute}) archived_put_optional_u8(w, part);
  w.u8(t.tz_minus ? 1 : 0);
}

void archived_put_duration(CalendarImageWriter& w, const ICalendarDuration& d) {
  w.u8(d.neg ? 1 : 0);
  for (const uint32_t v : {d.weeks, d.days, d.hours, d.minutes, d.seconds}) w.le(v);
}

// Out-of-line positions of a value-like record: a text, a byte list, a
// rule, or a data URI's media type (`first`) and bytes (`second`).
struct ArchivedValuePlaces {
  std::size_t first = 0;
  ArchivedListPlace second;
};

std::expected<ArchivedValuePlaces, std::string> archived_lay_uri(CalendarImageWriter& w, const ICalendarUri& uri) {
  ArchivedValuePlaces p;
  if (const auto* location = std::get_if<std::string>(&uri.value)) {
    TW_TRY(p.first, w.text_bytes(*location));
    return p;
  }
  const Data& data = std::get<Data>(uri.value);
  if (data.content_type) {
    TW_TRY(p.first, w.text_bytes(*data.content_type));
  }
  p.second = w.bytes(data.data);
  return p;
}

// Sub-tag 0 and the data, or sub-tag 1 and the location.
ArchiveResult archived_put_uri(CalendarImageWriter& w, const ICalendarUri& uri, const ArchivedValuePlaces& p) {
  if (const auto* location = std::get_if<std::string>(&uri.value)) {
    w.u8(1);
    return w.text_field(*location, p.first);
  }
  const Data& data = std::get<Data>(uri.value);
  w.u8(0);
  w.u8(data.content_type ? 1 : 0);
  if (data.content_type) {
    TW_CHECK(w.text_field(*data.content_type, p.first));
  } else {
    w.le(uint64_t{0});
  }
  return w.list_field(p.second);
}

ArchivePosition archived_lay_rule(CalendarImageWriter& w, const ICalendarRecurrenceRule& r) {
  const ArchivedListPlace bysecond = w.numbers(r.bysecond), byminute = w.numbers(r.byminute),
                          byhour = w.numbers(r.byhour);
  const ArchivedListPlace byday{w.position(), r.byday.size()};
  for (const auto& day : r.byday) {
    w.u8(day.ordwk ? 1 : 0);
    w.le(day.ordwk.value_or(0));
    w.u8(static_cast<uint8_t>(day.weekday));
  }
  const ArchivedListPlace bymonthday = w.numbers(r.bymonthday), byyearday = w.numbers(r.byyearday),
                          byweekno = w.numbers(r.byweekno), bymonth = w.numbers(r.bymonth),
                          bysetpos = w.numbers(r.bysetpos);
  const std::size_t at = w.position();
  w.u8(static_cast<uint8_t>(r.freq));
  w.u8(r.until ? 1 : 0);
  archived_put_date_time(w, r.until.value_or(PartialDateTime{}));
  w.u8(r.count ? 1 : 0);
  w.le(r.count.value_or(0));
  w.u8(r.interval ? 1 : 0);
  w.le(r.interval.value_or(0));
  for (const auto& list : {bysecond, byminute, byhour, byday, bymonthday, byyearday, byweekno, bymonth, bysetpos})
    TW_CHECK(w.list_field(list));
  const auto opt = [&](bool present, uint8_t v) {
    w.u8(present ? 1 : 0);
    w.u8(present ? v : 0);
  };
  opt(r.wkst.has_value(), static_cast<uint8_t>(r.wkst.value_or(ICalendarWeekday::Sunday)));
  opt(r.rscale.has_value(), static_cast<uint8_t>(r.rscale.value_or(CalendarScale::Gregorian)));
  opt(r.skip.has_value(), static_cast<uint8_t>(r.skip.value_or(ICalendarSkip::Omit)));
  return at;
}

std::expected<ArchivedValuePlaces, std::string> archived_lay_value(CalendarImageWriter& w, const ICalendarValue& value) {
  ArchivedValuePlaces p;
  const auto& v = value.value;
  switch (v.index()) {
    case 0: p.second = w.bytes(std::get<0>(v).bytes); break;
    case 2: return archived_lay_uri(w, std::get<2>(v));
    case 5: {
      TW_TRY(p.first, archived_lay_rule(w, *std::get<5>(v)));
      break;
    }
    case 9: {
      TW_TRY(p.first, w.text_bytes(std::get<9>(v).text));
      break;
    }
    default: break;
  }
  return p;
}

template <class E>
void archived_put_keyword(CalendarImageWriter& w, E v) {
  w.u8(static_cast<uint8_t>(v));
}

// The keyword a value or parameter variant holds, when it holds one.
template <class Variant>
void archived_put_held_keyword(CalendarImageWriter& w, const Variant& v) {
  std::visit(
      [&](const auto& held) {
        if constexpr (std::is_enum_v<std::decay_t<decltype(held)>>) archived_put_keyword(w, held);
      },
      v);
}

ArchiveResult archived_put_value(CalendarImageWriter& w, const ICalendarValue& value, const ArchivedValuePlaces& p) {
  const std::size_t start = w.position();
  const auto& v = value.value;
  w.u8(static_cast<uint8_t>(v.index()));
  switch (v.index()) {
    case 0: TW_CHECK(w.list_field(p.second)); break;
    case 1: w.u8(std::get<1>(v) ? 1 : 0); break;
    case 2: TW_CHECK(archived_put_uri(w, std::get<2>(v), p)); break;
    case 3: archived_put_date_time(w, std::get<3>(v)); break;
    case 4: archived_put_duration(w, std::get<4>(v)); break;
    case 5: TW_CHECK(w.relative(p.first)); break;
    case 6: {
      const ICalendarPeriod& period = *std::get<6>(v);
      w.u8(static_cast<uint8_t>(period.end.index()));
      archived_put_date_time(w, period.start);
      if (const auto* end = std::get_if<PartialDateTime>(&period.end)) {
        archived_put_date_time(w, *end);
      } else {
        archived_put_duration(w, std::get<ICalendarDuration>(period.end));
      }
      break;
    }
    case 7: w.le(std::bit_cast<uint64_t>(std::get<7>(v))); break;
    case 8: w.le(std::get<8>(v)); break;
    case 9: TW_CHECK(w.text_field(std::get<9>(v).text, p.first)); break;
    default:
      archived_put_held_keyword(w, v);
      break;
  }
  w.pad_record(start, kArchivedValueSize);
  return {};
}

struct ArchivedParameterPlaces {
  std::size_t name = 0;
  ArchivedValuePlaces value;
};

std::expected<ArchivedParameterPlaces, std::string> archived_lay_parameter(CalendarImageWriter& w, const ICalendarParameter& p) {
  ArchivedParameterPlaces places;
  TW_TRY(places.name, w.text_bytes(p.name.other));
  const auto& v = p.value.value;
  if (const auto* text = std::get_if<ICalendarText>(&v)) {
    TW_TRY(places.value.first, w.text_bytes(text->text));
  } else if (const auto* uri = std::get_if<ICalendarUri>(&v)) {
    TW_TRY(places.value, archived_lay_uri(w, *uri));
  }
  return places;
}

// Tag 0 and the text for a name kept as written, else the known name's
// number plus one.
ArchiveResult archived_put_shifted_name(CalendarImageWriter& w, bool is_other, uint8_t id, const std::string& other,
                               std::size_t text_pos) {
  if (is_other) {
    w.u8(0);
    return w.text_field(other, text_pos);
  }
  w.u8(static_cast<uint8_t>(id + 1));
  w.le(uint64_t{0});
  return {};
}

ArchiveResult archived_put_parameter(CalendarImageWriter& w, const ICalendarParameter& p, const ArchivedParameterPlaces& places) {
  TW_CHECK(archived_put_shifted_name(w, p.name.is_other(), p.name.id, p.name.other, places.name));
  const std::size_t start = w.position();
  const auto& v = p.value.value;
  w.u8(static_cast<uint8_t>(v.index()));
  switch (v.index()) {
    case 0: TW_CHECK(w.text_field(std::get<0>(v).text, places.value.first)); break;
    case 1: w.le(std::get<1>(v)); break;
    case 2: w.u8(std::get<2>(v) ? 1 : 0); break;
    case 3: TW_CHECK(archived_put_uri(w, std::get<3>(v), places.value)); break;
    case 15: archived_put_duration(w, std::get<15>(v)); break;
    case 16: w.u8(std::get<16>(v).id); break;
    case 17: break;
    default:
      archived_put_held_keyword(w, v);
      break;
  }
  w.pad_record(start, kArchivedParameterValueSize);
  return {};
}

struct ArchivedEntryPlaces {
  std::size_t name = 0;
  ArchivedListPlace params, values;
};

std::expected<ArchivedEntryPlaces, std::string> archived_lay_entry(CalendarImageWriter& w, const ICalendarEntry& e) {
  ArchivedEntryPlaces p;
  TW_TRY(p.name, w.text_bytes(e.name.other));
  TW_TRY(p.params, archived_lay_record_list(w, e.params, [&](const auto& x) { return archived_lay_parameter(w, x); },
                                   [&](const auto& x, const auto& places) { return archived_put_parameter(w, x, places); }));
  TW_TRY(p.values, archived_lay_record_list(w, e.values, [&](const auto& x) { return archived_lay_value(w, x); },
                                   [&](const auto& x, const auto& places) { return archived_put_value(w, x, places); }));
  return p;
}

ArchiveResult archived_put_entry(CalendarImageWriter& w, const ICalendarEntry& e, const ArchivedEntryPlaces& p) {
  w.u8(e.name.member());
  if (e.name.is_other()) {
    TW_CHECK(w.text_field(e.name.other, p.name));
  } else {
    w.le(uint64_t{0});
  }
  TW_CHECK(w.list_field(p.params));
  return w.list_field(p.values);
}

struct ArchivedComponentPlaces {
  std::size_t name = 0;
  ArchivedListPlace entries, ids;
};

std::expected<ArchivedComponentPlaces, std::string> archived_lay_component(CalendarImageWriter& w,
                                                                  const ICalendarComponent& c) {
  ArchivedComponentPlaces p;
  TW_TRY(p.name, w.text_bytes(c.component_type.other));
  TW_TRY(p.entries, archived_lay_record_list(w, c.entries, [&](const auto& x) { return archived_lay_entry(w, x); },
                                    [&](const auto& x, const auto& places) { return archived_put_entry(w, x, places); }));
  p.ids = w.numbers(c.component_ids);
  return p;
}

ArchiveResult archived_put_component(CalendarImageWriter& w, const ICalendarComponent& c, const ArchivedComponentPlaces& p) {
  const auto& type = c.component_type;
  TW_CHECK(archived_put_shifted_name(w, type.is_other(), type.id, type.other, p.name));
  TW_CHECK(w.list_field(p.entries));
  return w.list_field(p.ids);
}

// Reads records of an archive in place, every access bounds-checked.
class CalendarImageReader {
 public:
  explicit CalendarImageReader(std::span<const uint8_t> image) : image_(image) {}

  bool fits(std::size_t pos, std::size_t size) const { return pos <= image_.size() && image_.size() - pos >= size; }
  template <class T>
  T le(std::size_t pos) const {
    return platform::codec::decode_fixed_le<T>(image_.data() + pos);
  }
  uint8_t u8(std::size_t pos) const { return image_[pos]; }

  std::optional<std::string_view> text(std::size_t pos) const {
    const auto at = v1::types::read_archived_string(image_, pos);
    if (!at) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(image_.data()) + at->first, at->second);
  }
  // The elements' first position and count, the array inside the image.
  std::optional<ArchivedListPlace> list(std::size_t pos, std::size_t element_size) const {
    if (!fits(pos, 8)) return std::nullopt;
    const auto count = le<uint32_t>(pos + 4);
    if (count == 0) return ArchivedListPlace{0, 0};
    const int64_t start = static_cast<int64_t>(pos) + le<int32_t>(pos);
    if (start < 0) return std::nullopt;
    const auto first = static_cast<std::size_t>(start);
    if (!fits(first, 0) || (image_.size() - first) / element_size < count) return std::nullopt;
    return ArchivedListPlace{first, count};
  }
  template <class T>
  std::optional<std::vector<T>> numbers(std::size_t pos) const {
    const auto place = list(pos, sizeof(T));
    if (!place) return std::nullopt;
    std::vector<T> out;
    out.reserve(place->count);
    for (std::size_t i = 0; i < place->count; ++i) out.push_back(le<T>(place->position + i * sizeof(T)));
    return out;
  }
  std::optional<std::string> bytes(std::size_t pos) const {
    const auto place = list(pos, 1);
    if (!place) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(image_.data()) + place->position, place->count);
  }

 private:
  std::span<const uint8_t> image_;
};

// A keyword member below `count`.
template <class E>
std::optional<E> archived_read_keyword_member(uint8_t v, std::size_t count) {
  if (v >= count) return std::nullopt;
  return static_cast<E>(v);
}

std::optional<std::optional<uint8_t>> archived_read_optional_u8(const CalendarImageReader& r, std::size_t pos) {
  const uint8_t present = r.u8(pos);
  if (present > 1) return std::nullopt;
  return present ? std::optional<uint8_t>(r.u8(pos + 1)) : std::optional<uint8_t>();
}

// REQUIRES: the 18 bytes lie inside the image.
std::optional<PartialDateTime> archived_read_date_time(const CalendarImageReader& r, std::size_t pos) {
  PartialDateTime t;
  if (r.u8(pos) > 1) return std::nullopt;
  if (r.u8(pos) == 1) t.year = r.le<uint16_t>(pos + 1);
  std::optional<uint8_t>* parts[] = {&t.month, &t.day, &t.hour, &t.minute, &t.second, &t.tz_hour, &t.tz_minute};
  std::size_t at = pos + 3;
  for (auto* part : parts) {
    const auto v = archived_read_optional_u8(r, at);
    if (!v) return std::nullopt;
    *part = *v;
    at += 2;
  }
  if (r.u8(at) > 1) return std::nullopt;
  t.tz_minus = r.u8(at) == 1;
  return t;
}

std::optional<ICalendarDuration> archived_read_duration(const CalendarImageReader& r, std::size_t pos) {
  if (r.u8(pos) > 1) return std::nullopt;
  ICalendarDuration d;
  d.neg = r.u8(pos) == 1;
  uint32_t* parts[] = {&d.weeks, &d.days, &d.hours, &d.minutes, &d.seconds};
  for (std::size_t i = 0; i < 5; ++i) *parts[i] = r.le<uint32_t>(pos + 1 + 4 * i);
  return d;
}

std::optional<ICalendarUri> archived_read_uri(const CalendarImageReader& r, std::size_t pos) {
  if (r.u8(pos) == 1) {
    const auto location = r.text(pos + 1);
    if (!location) return std::nullopt;
    return ICalendarUri{std::string(*location)};
  }
  if (r.u8(pos) != 0 || r.u8(pos + 1) > 1) return std::nullopt;
  Data data;
  if (r.u8(pos + 1) == 1) {
    const auto type = r.text(pos + 2);
    if (!type) return std::nullopt;
    data.content_type = std::string(*type);
  }
  auto bytes = r.bytes(pos + 10);
  if (!bytes) return std::nullopt;
  data.data = std::move(*bytes);
  return ICalendarUri{std::move(data)};
}

std::optional<ICalendarRecurrenceRule> archived_read_rule(const CalendarImageReader& r, std::size_t pos) {
  if (!r.fits(pos, kArchivedRuleSize)) return std::nullopt;
  ICalendarRecurrenceRule rule;
  const auto freq = archived_read_keyword_member<ICalendarFrequency>(r.u8(pos), std::size(words::kFrequencyWords));
  if (!freq) return std::nullopt;
  rule.freq = *freq;
  if (r.u8(pos + 1) > 1 || r.u8(pos + 20) > 1 || r.u8(pos + 25) > 1) return std::nullopt;
  if (r.u8(pos + 1) == 1) {
    rule.until = archived_read_date_time(r, pos + 2);
    if (!rule.until) return std::nullopt;
  }
  if (r.u8(pos + 20) == 1) rule.count = r.le<uint32_t>(pos + 21);
  if (r.u8(pos + 25) == 1) rule.interval = r.le<uint16_t>(pos + 26);
  auto bysecond = r.numbers<uint8_t>(pos + 28), byminute = r.numbers<uint8_t>(pos + 36),
       byhour = r.numbers<uint8_t>(pos + 44);
  auto bymonthday = r.numbers<int8_t>(pos + 60);
  auto byyearday = r.numbers<int16_t>(pos + 68);
  auto byweekno = r.numbers<int8_t>(pos + 76), bymonth = r.numbers<int8_t>(pos + 84);
  auto bysetpos = r.numbers<int32_t>(pos + 92);
  const auto days = r.list(pos + 52, kArchivedDaySize);
  if (!bysecond || !byminute || !byhour || !bymonthday || !byyearday || !byweekno || !bymonth || !bysetpos || !days)
    return std::nullopt;
  rule.bysecond = std::move(*bysecond);
  rule.byminute = std::move(*byminute);
  rule.byhour = std::move(*byhour);
  rule.bymonthday = std::move(*bymonthday);
  rule.byyearday = std::move(*byyearday);
  rule.byweekno = std::move(*byweekno);
  rule.bymonth = std::move(*bymonth);
  rule.bysetpos = std::move(*bysetpos);
  for (std::size_t i = 0; i < days->count; ++i) {
    const std::size_t at = days->position + i * kArchivedDaySize;
    const auto weekday = archived_read_keyword_member<ICalendarWeekday>(r.u8(at + 3), std::size(words::kWeekdayWords));
    if (r.u8(at) > 1 || !weekday) return std::nullopt;
    ICalendarDay day;
    if (r.u8(at) == 1) day.ordwk = r.le<int16_t>(at + 1);
    day.weekday = *weekday;
    rule.byday.push_back(day);
  }
  const auto optional_member = [&](std::size_t at, std::size_t count, auto& field) {
    using E = typename std::decay_t<decltype(field)>::value_type;
    if (r.u8(at) > 1) return false;
    if (r.u8(at) == 0) return true;
    const auto v = archived_read_keyword_member<E>(r.u8(at + 1), count);
    if (!v) return false;
    field = *v;
    return true;
  };
  if (!optional_member(pos + 100, std::size(words::kWeekdayWords), rule.wkst) ||
      !optional_member(pos + 102, std::size(kCalendarScaleNames), rule.rscale) ||
      !optional_member(pos + 104, std::size(words::kSkipWords), rule.skip))
    return std::nullopt;
  return rule;
}

// The member counts of the keyword kinds, by value tag 10 to 19.
constexpr std::size_t kArchivedValueKeywordCounts[] = {
    std::size(kCalendarScaleNames), std::size(words::kMethodWords), std::size(words::kClassificationWords),
    std::size(words::kStatusWords), std::size(words::kTransparencyWords),
    std::size(words::kActionWords),     std::size(words::kFreeBusyTypeWords), std::size(words::kParticipantTypeWords),
    std::size(words::kResourceTypeWords), std::size(words::kProximityWords)};

// The variant member `I` of `V` built from a keyword byte.
template <class V, std::size_t I>
std::optional<V> archived_keyword_variant(uint8_t v, std::size_t count) {
  using E = std::variant_alternative_t<I, decltype(V::value)>;
  const auto member = archived_read_keyword_member<E>(v, count);
  if (!member) return std::nullopt;
  return V{decltype(V::value)(std::in_place_index<I>, *member)};
}

template <class V, std::size_t First, std::size_t... I>
std::optional<V> archived_keyword_by_tag(std::size_t tag, uint8_t v, const std::size_t* counts, std::index_sequence<I...>) {
  std::optional<V> out;
  ((tag == First + I ? (out = archived_keyword_variant<V, First + I>(v, counts[I]), true) : false) || ...);
  return out;
}

std::optional<ICalendarValue> archived_read_value(const CalendarImageReader& r, std::size_t pos) {
  const uint8_t tag = r.u8(pos);
  const std::size_t at = pos + 1;
  switch (tag) {
    case 0: {
      auto bytes = r.bytes(at);
      if (!bytes) return std::nullopt;
      return ICalendarValue{ICalendarBinary{std::move(*bytes)}};
    }
    case 1:
      if (r.u8(at) > 1) return std::nullopt;
      return ICalendarValue{r.u8(at) == 1};
    case 2: {
      auto uri = archived_read_uri(r, at);
      if (!uri) return std::nullopt;
      return ICalendarValue{std::move(*uri)};
    }
    case 3: {
      const auto t = archived_read_date_time(r, at);
      if (!t) return std::nullopt;
      return ICalendarValue{*t};
    }
    case 4: {
      const auto d = archived_read_duration(r, at);
      if (!d) return std::nullopt;
      return ICalendarValue{*d};
    }
    case 5: {
      const int64_t target = static_cast<int64_t>(at) + r.le<int32_t>(at);
      if (target < 0) return std::nullopt;
      auto rule = archived_read_rule(r, static_cast<std::size_t>(target));
      if (!rule) return std::nullopt;
      return ICalendarValue{Box<ICalendarRecurrenceRule>(std::move(*rule))};
    }
    case 6: {
      const auto start = archived_read_date_time(r, at + 1);
      if (!start || r.u8(at) > 1) return std::nullopt;
      ICalendarPeriod period{*start, PartialDateTime{}};
      if (r.u8(at) == 0) {
        const auto end = archived_read_date_time(r, at + 19);
        if (!end) return std::nullopt;
        period.end = *end;
      } else {
        const auto d = archived_read_duration(r, at + 19);
        if (!d) return std::nullopt;
        period.end = *d;
      }
      return ICalendarValue{Box<ICalendarPeriod>(std::move(period))};
    }
    case 7: return ICalendarValue{std::bit_cast<double>(r.le<uint64_t>(at))};
    case 8: return ICalendarValue{r.le<int64_t>(at)};
    case 9: {
      const auto text = r.text(at);
      if (!text) return std::nullopt;
      return ICalendarValue{ICalendarText{std::string(*text)}};
    }
    default:
      return archived_keyword_by_tag<ICalendarValue, 10>(tag, r.u8(at), kArchivedValueKeywordCounts, std::make_index_sequence<10>());
  }
}

// The member counts of the parameter keyword kinds, by tag 4 to 14.
constexpr std::size_t kArchivedParameterKeywordCounts[] = {
    std::size(words::kUserTypeWords),      std::size(words::kFreeBusyTypeWords), std::size(words::kParticipationStatusWords),
    std::size(words::kRelatedWords),        std::size(words::kRelationshipTypeWords),      std::size(words::kParticipationRoleWords),
    std::size(words::kScheduleAgentWords), std::size(words::kScheduleForceSendWords),    std::size(kICalendarValueTypeNames),
    std::size(words::kDisplayTypeWords),       std::size(words::kFeatureTypeWords)};

std::optional<ICalendarParameterValue> archived_read_parameter_value(const CalendarImageReader& r, std::size_t pos) {
  const uint8_t tag = r.u8(pos);
  const std::size_t at = pos + 1;
  switch (tag) {
    case 0: {
      const auto text = r.text(at);
      if (!text) return std::nullopt;
      return ICalendarParameterValue{ICalendarText{std::string(*text)}};
    }
    case 1: return ICalendarParameterValue{r.le<uint64_t>(at)};
    case 2:
      if (r.u8(at) > 1) return std::nullopt;
      return ICalendarParameterValue{r.u8(at) == 1};
    case 3: {
      auto uri = archived_read_uri(r, at);
      if (!uri) return std::nullopt;
      return ICalendarParameterValue{std::move(*uri)};
    }
    case 15: {
      const auto d = archived_read_duration(r, at);
      if (!d) return std::nullopt;
      return ICalendarParameterValue{*d};
    }
    case 16:
      if (r.u8(at) >= std::size(LinkRelation::kNames)) return std::nullopt;
      return ICalendarParameterValue{LinkRelation{r.u8(at)}};
    case 17: return ICalendarParameterValue{ICalendarNull{}};
    default:
      return archived_keyword_by_tag<ICalendarParameterValue, 4>(tag, r.u8(at), kArchivedParameterKeywordCounts,
                                                        std::make_index_sequence<11>());
  }
}

// A name whose tag 0 is a text kept as written and tag n the known name n-1.
template <class Name>
std::optional<Name> archived_read_shifted_name(const CalendarImageReader& r, std::size_t pos, std::size_t count) {
  const uint8_t tag = r.u8(pos);
  if (tag == 0) {
    const auto text = r.text(pos + 1);
    if (!text) return std::nullopt;
    return Name(Name::named(std::string(*text)));
  }
  if (tag > count) return std::nullopt;
  return Name(Name::known(static_cast<uint8_t>(tag - 1)));
}

std::optional<ICalendarEntry> archived_read_entry(const CalendarImageReader& r, std::size_t pos) {
  ICalendarEntry e;
  const uint8_t member = r.u8(pos);
  if (member == ICalendarProperty::kMemberOther) {
    const auto text = r.text(pos + 1);
    if (!text) return std::nullopt;
    e.name = ICalendarProperty::named(std::string(*text));
  } else if (member < ICalendarPropertyNames::kCount) {
    e.name = ICalendarProperty::known(member);
  } else {
    return std::nullopt;
  }
  const auto params = r.list(pos + 9, kArchivedParameterSize);
  const auto values = r.list(pos + 17, kArchivedValueSize);
  if (!params || !values) return std::nullopt;
  for (std::size_t i = 0; i < params->count; ++i) {
    const std::size_t at = params->position + i * kArchivedParameterSize;
    auto name = archived_read_shifted_name<ICalendarParameterName>(r, at, ICalendarParameterNames::kCount);
    auto value = archived_read_parameter_value(r, at + 9);
    if (!name || !value) return std::nullopt;
    e.params.push_back(ICalendarParameter{std::move(*name), std::move(*value)});
  }
  for (std::size_t i = 0; i < values->count; ++i) {
    auto value = archived_read_value(r, values->position + i * kArchivedValueSize);
    if (!value) return std::nullopt;
    e.values.push_back(std::move(*value));
  }
  return e;
}

std::optional<ICalendarComponent> archived_read_component(const CalendarImageReader& r, std::size_t pos) {
  auto type = archived_read_shifted_name<ICalendarComponentType>(r, pos, ICalendarComponentNames::kCount);
  const auto entries = r.list(pos + 9, kArchivedEntrySize);
  auto ids = r.numbers<uint32_t>(pos + 17);
  if (!type || !entries || !ids) return std::nullopt;
  ICalendarComponent c{std::move(*type), {}, std::move(*ids)};
  for (std::size_t i = 0; i < entries->count; ++i) {
    auto entry = archived_read_entry(r, entries->position + i * kArchivedEntrySize);
    if (!entry) return std::nullopt;
    c.entries.push_back(std::move(*entry));
  }
  return c;
}

}  // namespace

std::expected<ArchivedListPlace, std::string> ICalendarArchiver::lay_components(
    const std::vector<ICalendarComponent>& components) {
  CalendarImageWriter w(image_);
  return archived_lay_record_list(w, components, [&](const auto& x) { return archived_lay_component(w, x); },
                         [&](const auto& x, const auto& places) { return archived_put_component(w, x, places); });
}

std::expected<void, std::string> ICalendarArchiver::put_list(ArchivedListPlace place) {
  CalendarImageWriter w(image_);
  return w.list_field(place);
}

std::expected<std::vector<uint8_t>, std::string> archive_icalendar(const ICalendar& calendar) {
  std::vector<uint8_t> image;
  ICalendarArchiver archiver(image);
  TW_TRY(const ArchivedListPlace root, archiver.lay_components(calendar.components));
  TW_CHECK(archiver.put_list(root));
  return image;
}

std::optional<ICalendar> read_archived_icalendar(std::span<const uint8_t> archive) {
  if (archive.size() < 8) return std::nullopt;
  const CalendarImageReader r(archive);
  const auto list = r.list(archive.size() - 8, kArchivedComponentSize);
  if (!list) return std::nullopt;
  ICalendar cal;
  for (std::size_t i = 0; i < list->count; ++i) {
    auto c = archived_read_component(r, list->position + i * kArchivedComponentSize);
    if (!c) return std::nullopt;
    cal.components.push_back(std::move(*c));
  }
  return cal;
}

std::optional<std::string_view> ArchivedVCardValue::as_text() const {
  const CalendarImageReader r(archive_);
  if (!r.fits(position_, 9)) return std::nullopt;
  const auto keyword = [&](std::span<const std::string_view> names) -> std::optional<std::string_view> {
    const uint8_t v = r.u8(position_ + 1);
    if (v >= names.size()) return std::nullopt;
    return names[v];
  };
  switch (r.u8(position_)) {
    case 0: return r.text(position_ + 1);
    case 6: return keyword(kVCardSexNames);
    case 7: return keyword(kVCardGramGenderNames);
    case 8: return keyword(kVCardKindNames);
    case 9: {
      const auto list = r.list(position_ + 1, v1::types::kArchivedStringSize);
      if (!list || list->count == 0) return std::nullopt;
      return r.text(list->position);
    }
    default: return std::nullopt;
  }
}

}  // namespace v1::quillet
