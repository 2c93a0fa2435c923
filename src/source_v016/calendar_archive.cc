// Checkers and decoders of archived calendar component lists and
// dead-property tag lists (layouts in calendar_archive.h).
#include "source_v016/calendar_archive.h"

#include <cstring>

#include "platform/codec/fixed.h"
#include "source_v016/records.h"
#include "v016/store/archive_access.h"

namespace source_v016 {
namespace {

namespace q = v016::quillet;
using platform::codec::decode_fixed_le;
using v016::store::ByteView;

// Exclusive bounds of the enumerated octet of a parameter value, by kind
// (0 where the kind has none).
constexpr uint8_t kParamEnumBound[18] = {0, 0, 2, 0, 5, 4, 8, 2, 13, 5, 3, 2, 17, 4, 7, 0, 133, 0};
// Exclusive bounds of the enumerated octet of a value, by kind.
constexpr uint8_t kValueEnumBound[20] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 5, 8, 3, 10, 2, 4, 4, 10, 4, 4};

void check_date_time(ArchiveValidator& v, std::size_t at) {
  for (std::size_t flag : {0, 4, 6, 8, 10, 12, 14, 16, 18}) v.boolean(at + flag);
}

void check_duration(ArchiveValidator& v, std::size_t at) { v.boolean(at); }

void check_uri(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 1);
  if (!v.ok()) return;
  if (v.u8(at) == 1) {
    v.string(at + 4);
    return;
  }
  if (v.optional(at + 4)) v.string(at + 8);
  v.byte_list(at + 16);
}

// A record reached by a bare relative pointer, at its own alignment.
template <class Item>
void boxed(ArchiveValidator& v, std::size_t pos, std::size_t size, std::size_t align, Item&& item) {
  if (!v.ok()) return;
  const int32_t rel = pos + 4 <= v.payload().size() ? decode_fixed_le<int32_t>(v.payload().data() + pos) : 0;
  const int64_t target = static_cast<int64_t>(pos) + rel;
  if (target < 0 || target % static_cast<int64_t>(align) != 0) {
    // An unaligned record: let the validator fail on a list that cannot fit.
    v.tag(pos, 0);
    if (v.ok()) v.plain_list(pos, v.payload().size() + 1, 1);
    return;
  }
  v.pointed(pos, size, item);
}

void check_rule(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 6);
  if (v.optional(at + 2)) check_date_time(v, at + 4);
  v.optional(at + 24);
  v.optional(at + 32);
  v.plain_list(at + 36, 1, 1);
  v.plain_list(at + 44, 1, 1);
  v.plain_list(at + 52, 1, 1);
  v.list(at + 60, 6, 2, [&](std::size_t d) {
    v.optional(d);
    v.tag(d + 4, 6);
  });
  v.plain_list(at + 68, 1, 1);
  v.plain_list(at + 76, 2, 2);
  v.plain_list(at + 84, 1, 1);
  v.plain_list(at + 92, 1, 1);
  v.plain_list(at + 100, 4, 4);
  if (v.optional(at + 108)) v.tag(at + 109, 6);
  if (v.optional(at + 110)) v.tag(at + 111, 4);
  if (v.optional(at + 112)) v.tag(at + 113, 2);
}

void check_parameter(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 36);
  if (v.ok() && v.u8(at) == 0) v.string(at + 4);
  v.tag(at + 16, 17);
  if (!v.ok()) return;
  const uint8_t kind = v.u8(at + 16);
  if (kParamEnumBound[kind] != 0) v.tag(at + 17, static_cast<uint8_t>(kParamEnumBound[kind] - 1));
  if (kind == 0) v.string(at + 20);
  if (kind == 3) check_uri(v, at + 20);
  if (kind == 15) check_duration(v, at + 20);
}

void check_value(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 19);
  if (!v.ok()) return;
  const uint8_t kind = v.u8(at);
  if (kValueEnumBound[kind] != 0) v.tag(at + 1, static_cast<uint8_t>(kValueEnumBound[kind] - 1));
  switch (kind) {
    case 0: v.byte_list(at + 4); break;
    case 2: check_uri(v, at + 4); break;
    case 3: boxed(v, at + 4, 20, 2, [&](std::size_t r) { check_date_time(v, r); }); break;
    case 4: check_duration(v, at + 4); break;
    case 5: boxed(v, at + 4, 116, 4, [&](std::size_t r) { check_rule(v, r); }); break;
    case 6:
      v.tag(at + 4, 1);
      if (!v.ok()) break;
      check_date_time(v, at + 6);
      if (v.u8(at + 4) == 0) {
        check_date_time(v, at + 26);
      } else {
        check_duration(v, at + 28);
      }
      break;
    case 9: v.string(at + 4); break;
    default: break;
  }
}

void check_entry(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 78);
  if (v.ok() && v.u8(at) == 2) v.string(at + 4);
  v.list(at + 12, 48, 8, [&](std::size_t p) { check_parameter(v, p); });
  v.list(at + 20, 56, 8, [&](std::size_t x) { check_value(v, x); });
}

// --- decoding ------------------------------------------------------------

template <class T>
T rd(ByteView p, std::size_t pos) {
  return decode_fixed_le<T>(p.data() + pos);
}

struct Items {
  std::size_t start = 0;
  uint32_t count = 0;
};

// The items of the list field at `pos`; none when they lie outside.
std::optional<Items> items(ByteView p, std::size_t pos, std::size_t size) {
  const auto bytes = v016::store::archived_list(p, pos, size);
  if (!bytes) return std::nullopt;
  return Items{static_cast<std::size_t>(bytes->data() - p.data()), rd<uint32_t>(p, pos + 4)};
}

template <class T>
std::optional<std::vector<T>> numbers(ByteView p, std::size_t pos) {
  const auto it = items(p, pos, sizeof(T));
  if (!it) return std::nullopt;
  std::vector<T> out(it->count);
  for (uint32_t i = 0; i < it->count; ++i) out[i] = rd<T>(p, it->start + i * sizeof(T));
  return out;
}

std::optional<std::string> text(ByteView p, std::size_t pos) { return records::archived_text(p, pos); }

std::optional<std::string> byte_string(ByteView p, std::size_t pos) {
  const auto bytes = v016::store::archived_bytes(p, pos);
  if (!bytes) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// The position a bare relative pointer at `pos` leads to, with `size` bytes
// inside the payload.
std::optional<std::size_t> pointed(ByteView p, std::size_t pos, std::size_t size) {
  const int64_t target = static_cast<int64_t>(pos) + rd<int32_t>(p, pos);
  if (target < 0 || static_cast<uint64_t>(target) + size > p.size()) return std::nullopt;
  return static_cast<std::size_t>(target);
}

std::optional<q::ICalendarRecurrenceRule> decode_rule(ByteView p, std::size_t at) {
  // A trusted value is not checked: enumerations out of range stop here.
  if (p[at] > 6 || p[at + 109] > 6 || p[at + 111] > 4 || p[at + 113] > 2) return std::nullopt;
  q::ICalendarRecurrenceRule r;
  r.freq = static_cast<q::ICalendarFrequency>(p[at]);
  if (p[at + 2] == 1) r.until = decode_date_time(p, at + 4);
  if (p[at + 24] == 1) r.count = rd<uint32_t>(p, at + 28);
  if (p[at + 32] == 1) r.interval = rd<uint16_t>(p, at + 34);
  auto bysecond = numbers<uint8_t>(p, at + 36);
  auto byminute = numbers<uint8_t>(p, at + 44);
  auto byhour = numbers<uint8_t>(p, at + 52);
  auto days = items(p, at + 60, 6);
  auto bymonthday = numbers<int8_t>(p, at + 68);
  auto byyearday = numbers<int16_t>(p, at + 76);
  auto byweekno = numbers<int8_t>(p, at + 84);
  auto bymonth = numbers<int8_t>(p, at + 92);
  auto bysetpos = numbers<int32_t>(p, at + 100);
  if (!bysecond || !byminute || !byhour || !days || !bymonthday || !byyearday || !byweekno || !bymonth ||
      !bysetpos) {
    return std::nullopt;
  }
  r.bysecond = std::move(*bysecond);
  r.byminute = std::move(*byminute);
  r.byhour = std::move(*byhour);
  r.byday.reserve(days->count);
  for (uint32_t i = 0; i < days->count; ++i) {
    const std::size_t d = days->start + i * 6;
    q::ICalendarDay day;
    if (p[d] == 1) day.ordinal = rd<int16_t>(p, d + 2);
    if (p[d + 4] > 6) return std::nullopt;
    day.weekday = static_cast<q::ICalendarWeekday>(p[d + 4]);
    r.byday.push_back(day);
  }
  r.bymonthday = std::move(*bymonthday);
  r.byyearday = std::move(*byyearday);
  r.byweekno = std::move(*byweekno);
  r.bymonth = std::move(*bymonth);
  r.bysetpos = std::move(*bysetpos);
  if (p[at + 108] == 1) r.wkst = static_cast<q::ICalendarWeekday>(p[at + 109]);
  if (p[at + 110] == 1) r.rscale = static_cast<q::CalendarScale>(p[at + 111]);
  if (p[at + 112] == 1) r.skip = static_cast<q::ICalendarSkip>(p[at + 113]);
  return r;
}

// A variant's alternative `I` built from an enumerated octet.
template <std::size_t I, class V>
V enum_alternative(uint8_t octet) {
  using E = std::variant_alternative_t<I, V>;
  return V(std::in_place_index<I>, static_cast<E>(octet));
}

template <class V, std::size_t... I>
V enum_by_index(std::size_t index, uint8_t octet, std::index_sequence<I...>) {
  V out;
  ((index == I ? (void)(out = [&] {
    if constexpr (std::is_enum_v<std::variant_alternative_t<I, V>>) {
      return enum_alternative<I, V>(octet);
    } else {
      return V{};
    }
  }())
               : (void)0),
   ...);
  return out;
}

std::optional<q::ICalendarParameter> decode_parameter(ByteView p, std::size_t at) {
  q::ICalendarParameter param;
  const uint8_t kind = p[at + 16];
  if (p[at] > 36 || kind > 17 || (kParamEnumBound[kind] != 0 && p[at + 17] >= kParamEnumBound[kind])) {
    return std::nullopt;
  }
  if (p[at] == 0) {
    auto name = text(p, at + 4);
    if (!name) return std::nullopt;
    param.name = q::ICalendarParameterName::free_form(std::move(*name));
  } else {
    param.name = q::ICalendarParameterName(static_cast<q::ICalendarParameterName::Id>(p[at]));
  }
  switch (kind) {
    case 0: {
      auto t = text(p, at + 20);
      if (!t) return std::nullopt;
      param.value = std::move(*t);
      break;
    }
    case 1: param.value = rd<uint64_t>(p, at + 24); break;
    case 2: param.value = p[at + 17] == 1; break;
    case 3: {
      auto uri = decode_uri(p, at + 20);
      if (!uri) return std::nullopt;
      param.value = std::move(*uri);
      break;
    }
    case 15: {
      auto d = decode_duration(p, at + 20);
      if (!d) return std::nullopt;
      param.value = *d;
      break;
    }
    case 17: param.value = q::ParamNull{}; break;
    default:
      param.value = enum_by_index<q::ICalendarParameterValue>(
          kind, p[at + 17], std::make_index_sequence<std::variant_size_v<q::ICalendarParameterValue>>());
      break;
  }
  return param;
}

std::optional<q::ICalendarValue> decode_value(ByteView p, std::size_t at) {
  const uint8_t kind = p[at];
  if (kind > 19 || (kValueEnumBound[kind] != 0 && p[at + 1] >= kValueEnumBound[kind])) return std::nullopt;
  switch (kind) {
    case 0: {
      auto b = byte_string(p, at + 4);
      if (!b) return std::nullopt;
      return q::ICalendarValue(q::Binary{std::move(*b)});
    }
    case 1: return q::ICalendarValue(std::in_place_index<1>, p[at + 1] == 1);
    case 2: {
      auto uri = decode_uri(p, at + 4);
      if (!uri) return std::nullopt;
      return q::ICalendarValue(std::move(*uri));
    }
    case 3: {
      const auto r = pointed(p, at + 4, 20);
      if (!r) return std::nullopt;
      auto t = decode_date_time(p, *r);
      if (!t) return std::nullopt;
      return q::ICalendarValue(*t);
    }
    case 4: {
      auto d = decode_duration(p, at + 4);
      if (!d) return std::nullopt;
      return q::ICalendarValue(*d);
    }
    case 5: {
      const auto r = pointed(p, at + 4, 116);
      if (!r) return std::nullopt;
      auto rule = decode_rule(p, *r);
      if (!rule) return std::nullopt;
      return q::ICalendarValue(q::Box<q::ICalendarRecurrenceRule>(std::move(*rule)));
    }
    case 6: {
      auto start = decode_date_time(p, at + 6);
      if (!start) return std::nullopt;
      if (p[at + 4] == 0) {
        auto end = decode_date_time(p, at + 26);
        if (!end) return std::nullopt;
        return q::ICalendarValue(q::ICalendarPeriod(std::in_place_index<0>, *start, *end));
      }
      auto d = decode_duration(p, at + 28);
      if (!d) return std::nullopt;
      return q::ICalendarValue(q::ICalendarPeriod(std::in_place_index<1>, *start, *d));
    }
    case 7: {
      const uint64_t bits = rd<uint64_t>(p, at + 8);
      double f;
      std::memcpy(&f, &bits, sizeof f);
      return q::ICalendarValue(std::in_place_index<7>, f);
    }
    case 8: return q::ICalendarValue(std::in_place_index<8>, rd<int64_t>(p, at + 8));
    case 9: {
      auto t = text(p, at + 4);
      if (!t) return std::nullopt;
      return q::ICalendarValue(q::Text{std::move(*t)});
    }
    default:
      if (kind > 19) return std::nullopt;
      return enum_by_index<q::ICalendarValue>(kind, p[at + 1],
                                              std::make_index_sequence<std::variant_size_v<q::ICalendarValue>>());
  }
}

std::optional<q::ICalendarEntry> decode_entry(ByteView p, std::size_t at) {
  q::ICalendarEntry e;
  if (p[at] > 78) return std::nullopt;
  if (p[at] == q::ICalendarProperty::kOther) {
    auto name = text(p, at + 4);
    if (!name) return std::nullopt;
    e.name = q::ICalendarProperty::free_form(std::move(*name));
  } else {
    e.name = q::ICalendarProperty::fixed(p[at]);
  }
  const auto params = items(p, at + 12, 48);
  const auto values = items(p, at + 20, 56);
  if (!params || !values) return std::nullopt;
  e.params.reserve(params->count);
  for (uint32_t i = 0; i < params->count; ++i) {
    auto param = decode_parameter(p, params->start + i * 48);
    if (!param) return std::nullopt;
    e.params.push_back(std::move(*param));
  }
  e.values.reserve(values->count);
  for (uint32_t i = 0; i < values->count; ++i) {
    auto value = decode_value(p, values->start + i * 56);
    if (!value) return std::nullopt;
    e.values.push_back(std::move(*value));
  }
  return e;
}

}  // namespace

void check_icalendar_entries(ArchiveValidator& v, std::size_t pos) {
  v.list(pos, 28, 4, [&](std::size_t e) { check_entry(v, e); });
}

void check_icalendar_components(ArchiveValidator& v, std::size_t pos) {
  v.list(pos, 28, 4, [&](std::size_t c) {
    v.tag(c, 15);
    if (v.ok() && v.u8(c) == 0) v.string(c + 4);
    check_icalendar_entries(v, c + 12);
    v.plain_list(c + 20, 4, 4);
  });
}

void check_dead_property_tags(ArchiveValidator& v, std::size_t pos) {
  v.list(pos, 24, 4, [&](std::size_t t) {
    v.tag(t, 2);
    if (!v.ok()) return;
    if (v.u8(t) == 0) {
      v.string(t + 4);
      if (v.optional(t + 12)) v.string(t + 16);
    } else if (v.u8(t) == 2) {
      v.string(t + 4);
    }
  });
}

void check_text_pair_list(ArchiveValidator& v, std::size_t pos) {
  v.list(pos, 24, 4, [&](std::size_t pair) {
    if (v.optional(pair)) v.string(pair + 4);
    if (v.optional(pair + 12)) v.string(pair + 16);
  });
}

std::optional<q::PartialDateTime> decode_date_time(ByteView p, std::size_t at) {
  if (at + 20 > p.size()) return std::nullopt;
  q::PartialDateTime t;
  if (p[at] == 1) t.year = rd<uint16_t>(p, at + 2);
  auto part = [&](std::size_t flag, std::optional<uint8_t>& out) {
    if (p[at + flag] == 1) out = p[at + flag + 1];
  };
  part(4, t.month);
  part(6, t.day);
  part(8, t.hour);
  part(10, t.minute);
  part(12, t.second);
  part(14, t.tz_hour);
  part(16, t.tz_minute);
  t.tz_minus = p[at + 18] == 1;
  return t;
}

std::optional<q::ICalendarDuration> decode_duration(ByteView p, std::size_t at) {
  if (at + 24 > p.size()) return std::nullopt;
  return q::ICalendarDuration{p[at] == 1,           rd<uint32_t>(p, at + 4),  rd<uint32_t>(p, at + 8),
                              rd<uint32_t>(p, at + 12), rd<uint32_t>(p, at + 16), rd<uint32_t>(p, at + 20)};
}

std::optional<q::Uri> decode_uri(ByteView p, std::size_t at) {
  if (at + 24 > p.size()) return std::nullopt;
  if (p[at] == 1) {
    auto t = text(p, at + 4);
    if (!t) return std::nullopt;
    return q::Uri(q::UriLocation{std::move(*t)});
  }
  q::Data data;
  if (p[at + 4] == 1) {
    data.content_type = text(p, at + 8);
    if (!data.content_type) return std::nullopt;
  }
  auto bytes = byte_string(p, at + 16);
  if (!bytes) return std::nullopt;
  data.data = std::move(*bytes);
  return q::Uri(std::move(data));
}

std::optional<std::vector<q::ICalendarEntry>> decode_icalendar_entries(ByteView p, std::size_t pos) {
  const auto it = items(p, pos, 28);
  if (!it) return std::nullopt;
  std::vector<q::ICalendarEntry> out;
  out.reserve(it->count);
  for (uint32_t i = 0; i < it->count; ++i) {
    auto e = decode_entry(p, it->start + i * 28);
    if (!e) return std::nullopt;
    out.push_back(std::move(*e));
  }
  return out;
}

std::optional<std::vector<q::ICalendarComponent>> decode_icalendar_components(ByteView p, std::size_t pos) {
  const auto it = items(p, pos, 28);
  if (!it) return std::nullopt;
  std::vector<q::ICalendarComponent> out;
  out.reserve(it->count);
  for (uint32_t i = 0; i < it->count; ++i) {
    const std::size_t c = it->start + i * 28;
    q::ICalendarComponent component;
    if (p[c] > 15) return std::nullopt;
    if (p[c] == 0) {
      auto name = text(p, c + 4);
      if (!name) return std::nullopt;
      component.component_type = q::ICalendarComponentType::free_form(std::move(*name));
    } else {
      component.component_type = q::ICalendarComponentType(static_cast<q::ICalendarComponentType::Id>(p[c]));
    }
    auto entries = decode_icalendar_entries(p, c + 12);
    auto children = numbers<uint32_t>(p, c + 20);
    if (!entries || !children) return std::nullopt;
    component.entries = std::move(*entries);
    component.component_ids = std::move(*children);
    out.push_back(std::move(component));
  }
  return out;
}

std::optional<std::vector<DeadPropertyTag>> decode_dead_property_tags(ByteView p, std::size_t pos) {
  const auto it = items(p, pos, 24);
  if (!it) return std::nullopt;
  std::vector<DeadPropertyTag> out;
  out.reserve(it->count);
  for (uint32_t i = 0; i < it->count; ++i) {
    const std::size_t t = it->start + i * 24;
    DeadPropertyTag tag;
    if (p[t] > 2) return std::nullopt;
    tag.kind = static_cast<DeadPropertyTag::Kind>(p[t]);
    if (p[t] == 0 || p[t] == 2) {
      auto name = text(p, t + 4);
      if (!name) return std::nullopt;
      tag.name = std::move(*name);
    }
    if (p[t] == 0 && p[t + 12] == 1) {
      tag.attributes = text(p, t + 16);
      if (!tag.attributes) return std::nullopt;
    }
    out.push_back(std::move(tag));
  }
  return out;
}

std::optional<std::vector<OptionalTextPair>> decode_text_pair_list(ByteView p, std::size_t pos) {
  const auto it = items(p, pos, 24);
  if (!it) return std::nullopt;
  std::vector<OptionalTextPair> out;
  out.reserve(it->count);
  // One text of a pair: its option tag, then the text 4 bytes on.
  auto optional_text = [&](std::size_t tag, std::optional<std::string>& into) {
    if (p[tag] > 1) return false;
    if (p[tag] == 0) return true;
    into = text(p, tag + 4);
    return into.has_value();
  };
  for (uint32_t i = 0; i < it->count; ++i) {
    const std::size_t pair = it->start + i * 24;
    OptionalTextPair decoded;
    if (!optional_text(pair, decoded.first) || !optional_text(pair + 12, decoded.second)) return std::nullopt;
    out.push_back(std::move(decoded));
  }
  return out;
}

void compact_dead_property_tags(std::vector<DeadPropertyTag>& tags) {
  for (auto& t : tags) {
    t.name.shrink_to_fit();
    if (t.attributes) t.attributes->shrink_to_fit();
  }
}

}  // namespace source_v016
