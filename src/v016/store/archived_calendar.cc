#include "v016/store/archived_calendar.h"

#include <bit>
#include <cstring>

namespace v016::store {
namespace {

namespace q = v016::quillet;

template <class E>
uint8_t code_of(E e) {
  return static_cast<uint8_t>(e);
}

// The out-of-line positions one union item needs when it is filled in.
struct UnionRefs {
  StringRef text;            // texts, names
  std::optional<StringRef> media;
  ListRef list;              // byte lists, text lists, JS components
  std::size_t pointed = 0;   // a date-time or rule written before the item
};

// A Uri's out-of-line data: the location text, or the media type and bytes.
UnionRefs write_uri_data(ArchiveWriter& w, const q::Uri& uri) {
  UnionRefs r;
  if (const auto* loc = std::get_if<q::UriLocation>(&uri)) {
    r.text = w.string(loc->text);
  } else {
    const auto& data = std::get<q::Data>(uri);
    if (data.content_type) r.media = w.string(*data.content_type);
    r.list = w.boxed(std::string_view(data.data));
  }
  return r;
}

void put_uri(ArchiveWriter& w, std::size_t at, const q::Uri& uri, const UnionRefs& r) {
  if (std::holds_alternative<q::UriLocation>(uri)) {
    w.put<uint8_t>(at, 1);
    w.put_string(at + 4, r.text);
    return;
  }
  w.put_tag(at + 4, r.media.has_value());
  if (r.media) w.put_string(at + 8, *r.media);
  w.put_list(at + 16, r.list);
}

// The nine BY lists of a rule, then the rule itself (116/4); its position.
std::size_t write_rule(ArchiveWriter& w, const q::ICalendarRecurrenceRule& rule) {
  const ListRef bysecond = w.numbers(std::span<const uint8_t>(rule.bysecond));
  const ListRef byminute = w.numbers(std::span<const uint8_t>(rule.byminute));
  const ListRef byhour = w.numbers(std::span<const uint8_t>(rule.byhour));
  const ListRef byday = w.array(rule.byday.size(), 6, 2, [&](std::size_t i, std::size_t at) {
    const auto& day = rule.byday[i];
    w.put_tag(at, day.ordinal.has_value());
    if (day.ordinal) w.put<int16_t>(at + 2, *day.ordinal);
    w.put<uint8_t>(at + 4, code_of(day.weekday));
  });
  const ListRef bymonthday = w.numbers(std::span<const int8_t>(rule.bymonthday));
  const ListRef byyearday = w.numbers(std::span<const int16_t>(rule.byyearday));
  const ListRef byweekno = w.numbers(std::span<const int8_t>(rule.byweekno));
  const ListRef bymonth = w.numbers(std::span<const int8_t>(rule.bymonth));
  const ListRef bysetpos = w.numbers(std::span<const int32_t>(rule.bysetpos));
  const std::size_t at = w.reserve(116, 4);
  w.put<uint8_t>(at, code_of(rule.freq));
  w.put_tag(at + 2, rule.until.has_value());
  if (rule.until) put_date_time(w, at + 4, *rule.until);
  w.put_tag(at + 24, rule.count.has_value());
  if (rule.count) w.put<uint32_t>(at + 28, *rule.count);
  w.put_tag(at + 32, rule.interval.has_value());
  if (rule.interval) w.put<uint16_t>(at + 34, *rule.interval);
  const ListRef lists[] = {bysecond, byminute, byhour, byday, bymonthday, byyearday, byweekno, bymonth, bysetpos};
  for (std::size_t i = 0; i < 9; ++i) w.put_list(at + 36 + 8 * i, lists[i]);
  w.put_tag(at + 108, rule.wkst.has_value());
  if (rule.wkst) w.put<uint8_t>(at + 109, code_of(*rule.wkst));
  w.put_tag(at + 110, rule.rscale.has_value());
  if (rule.rscale) w.put<uint8_t>(at + 111, code_of(*rule.rscale));
  w.put_tag(at + 112, rule.skip.has_value());
  if (rule.skip) w.put<uint8_t>(at + 113, code_of(*rule.skip));
  return at;
}

UnionRefs write_icalendar_value_data(ArchiveWriter& w, const q::ICalendarValue& v) {
  UnionRefs r;
  switch (q::kind_of(v)) {
    case q::ValueKind::Binary: r.list = w.boxed(std::string_view(std::get<q::Binary>(v).bytes)); break;
    case q::ValueKind::Uri: r = write_uri_data(w, std::get<q::Uri>(v)); break;
    case q::ValueKind::PartialDateTime:
      r.pointed = w.reserve(20, 2);
      put_date_time(w, r.pointed, std::get<q::PartialDateTime>(v));
      break;
    case q::ValueKind::RecurrenceRule: r.pointed = write_rule(w, *std::get<q::Box<q::ICalendarRecurrenceRule>>(v)); break;
    case q::ValueKind::Text: r.text = w.string(std::get<q::Text>(v).text); break;
    default: break;
  }
  return r;
}

void put_icalendar_value(ArchiveWriter& w, std::size_t at, const q::ICalendarValue& v, const UnionRefs& r) {
  w.put<uint8_t>(at, static_cast<uint8_t>(v.index()));
  switch (q::kind_of(v)) {
    case q::ValueKind::Binary: w.put_list(at + 4, r.list); break;
    case q::ValueKind::Boolean: w.put_tag(at + 1, std::get<bool>(v)); break;
    case q::ValueKind::Uri: put_uri(w, at + 4, std::get<q::Uri>(v), r); break;
    case q::ValueKind::PartialDateTime:
    case q::ValueKind::RecurrenceRule: w.put_offset(at + 4, r.pointed); break;
    case q::ValueKind::Duration: put_duration(w, at + 4, std::get<q::ICalendarDuration>(v)); break;
    case q::ValueKind::Period: {
      const auto& period = std::get<q::ICalendarPeriod>(v);
      w.put<uint8_t>(at + 4, static_cast<uint8_t>(period.index()));
      if (const auto* range = std::get_if<0>(&period)) {
        put_date_time(w, at + 6, range->first);
        put_date_time(w, at + 26, range->second);
      } else {
        const auto& span = std::get<1>(period);
        put_date_time(w, at + 6, span.first);
        put_duration(w, at + 28, span.second);
      }
      break;
    }
    case q::ValueKind::Float: w.put<uint64_t>(at + 8, std::bit_cast<uint64_t>(std::get<double>(v))); break;
    case q::ValueKind::Integer: w.put<int64_t>(at + 8, std::get<int64_t>(v)); break;
    case q::ValueKind::Text: w.put_string(at + 4, r.text); break;
    default:
      // The enumerations: their code at byte 1.
      std::visit(
          [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_enum_v<T>) w.put<uint8_t>(at + 1, code_of(e));
          },
          v);
      break;
  }
}

UnionRefs write_icalendar_parameter_data(ArchiveWriter& w, const q::ICalendarParameter& p, StringRef& name) {
  if (p.name.id == q::ICalendarParameterName::Other) name = w.string(p.name.other);
  UnionRefs r;
  if (const auto* text = std::get_if<std::string>(&p.value)) r.text = w.string(*text);
  if (const auto* uri = std::get_if<q::Uri>(&p.value)) r = write_uri_data(w, *uri);
  return r;
}

void put_icalendar_parameter(ArchiveWriter& w, std::size_t at, const q::ICalendarParameter& p, const StringRef& name,
                             const UnionRefs& r) {
  w.put<uint8_t>(at, static_cast<uint8_t>(p.name.id));
  if (p.name.id == q::ICalendarParameterName::Other) w.put_string(at + 4, name);
  const std::size_t v = at + 16;
  w.put<uint8_t>(v, static_cast<uint8_t>(p.value.index()));
  switch (q::kind_of(p.value)) {
    case q::ParamKind::Text: w.put_string(v + 4, r.text); break;
    case q::ParamKind::Integer: w.put<uint64_t>(v + 8, std::get<uint64_t>(p.value)); break;
    case q::ParamKind::Bool: w.put_tag(v + 1, std::get<bool>(p.value)); break;
    case q::ParamKind::Uri: put_uri(w, v + 4, std::get<q::Uri>(p.value), r); break;
    case q::ParamKind::Duration: put_duration(w, v + 4, std::get<q::ICalendarDuration>(p.value)); break;
    case q::ParamKind::Null: break;
    default:
      std::visit(
          [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_enum_v<T>) w.put<uint8_t>(v + 1, code_of(e));
          },
          p.value);
      break;
  }
}

UnionRefs write_vcard_parameter_data(ArchiveWriter& w, const q::VCardParameter& p, StringRef& name) {
  if (p.name.id == 0) name = w.string(p.name.other);
  UnionRefs r;
  if (const auto* text = std::get_if<std::string>(&p.value)) r.text = w.string(*text);
  if (const auto* comps = std::get_if<std::vector<q::VCardJsComp>>(&p.value)) {
    std::vector<StringRef> texts(comps->size());
    for (std::size_t i = 0; i < comps->size(); ++i) {
      if (const auto* t = std::get_if<std::string>(&(*comps)[i])) texts[i] = w.string(*t);
    }
    r.list = w.array(comps->size(), 12, 4, [&](std::size_t i, std::size_t at) {
      if (const auto* pos = std::get_if<q::VCardJsPosition>(&(*comps)[i])) {
        w.put<uint32_t>(at + 4, pos->position);
        w.put<uint32_t>(at + 8, pos->sub_position);
      } else {
        w.put<uint8_t>(at, 1);
        w.put_string(at + 4, texts[i]);
      }
    });
  }
  return r;
}

void put_vcard_parameter(ArchiveWriter& w, std::size_t at, const q::VCardParameter& p, const StringRef& name,
                         const UnionRefs& r) {
  w.put<uint8_t>(at, p.name.id);
  if (p.name.id == 0) w.put_string(at + 4, name);
  const std::size_t v = at + 16;
  w.put<uint8_t>(v, static_cast<uint8_t>(p.value.index()));
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, std::string>) {
          w.put_string(v + 4, r.text);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
          w.put<uint32_t>(v + 4, e);
        } else if constexpr (std::is_same_v<T, q::VCardTimestamp>) {
          w.put<int64_t>(v + 8, e.seconds);
        } else if constexpr (std::is_same_v<T, bool>) {
          w.put_tag(v + 1, e);
        } else if constexpr (std::is_enum_v<T>) {
          w.put<uint8_t>(v + 1, code_of(e));
        } else if constexpr (std::is_same_v<T, std::vector<q::VCardJsComp>>) {
          w.put_list(v + 4, r.list);
        }
      },
      p.value);
}

UnionRefs write_vcard_value_data(ArchiveWriter& w, const q::VCardValue& value) {
  UnionRefs r;
  if (const auto* t = std::get_if<q::VCardText>(&value)) r.text = w.string(t->text);
  if (const auto* data = std::get_if<q::Data>(&value)) {
    if (data->content_type) r.media = w.string(*data->content_type);
    r.list = w.boxed(std::string_view(data->data));
  }
  if (const auto* c = std::get_if<q::VCardComponent>(&value)) {
    std::vector<StringRef> texts;
    texts.reserve(c->texts.size());
    for (const auto& t : c->texts) texts.push_back(w.string(t));
    r.list = w.array(texts.size(), 8, 4, [&](std::size_t i, std::size_t at) { w.put_string(at, texts[i]); });
  }
  return r;
}

void put_vcard_value(ArchiveWriter& w, std::size_t at, const q::VCardValue& value, const UnionRefs& r) {
  w.put<uint8_t>(at, static_cast<uint8_t>(value.index()));
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, q::VCardText>) {
          w.put_string(at + 4, r.text);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          w.put<int64_t>(at + 8, e);
        } else if constexpr (std::is_same_v<T, double>) {
          w.put<uint64_t>(at + 8, std::bit_cast<uint64_t>(e));
        } else if constexpr (std::is_same_v<T, bool>) {
          w.put_tag(at + 1, e);
        } else if constexpr (std::is_same_v<T, q::PartialDateTime>) {
          put_date_time(w, at + 2, e);
        } else if constexpr (std::is_same_v<T, q::Data>) {
          w.put_tag(at + 4, r.media.has_value());
          if (r.media) w.put_string(at + 8, *r.media);
          w.put_list(at + 16, r.list);
        } else if constexpr (std::is_enum_v<T>) {
          w.put<uint8_t>(at + 1, code_of(e));
        } else if constexpr (std::is_same_v<T, q::VCardComponent>) {
          w.put_list(at + 4, r.list);
        }
      },
      value);
}

// The parameters' and values' data and arrays of one entry.
template <class Param, class Value, class ParamData, class PutParam, class ValueData, class PutValue>
std::pair<ListRef, ListRef> write_params_and_values(ArchiveWriter& w, const std::vector<Param>& params,
                                                    std::size_t param_size, const std::vector<Value>& values,
                                                    std::size_t value_size, ParamData param_data, PutParam put_param,
                                                    ValueData value_data, PutValue put_value) {
  std::vector<StringRef> names(params.size());
  std::vector<UnionRefs> param_refs;
  param_refs.reserve(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) param_refs.push_back(param_data(w, params[i], names[i]));
  const ListRef param_list = w.array(params.size(), param_size, 8, [&](std::size_t i, std::size_t at) {
    put_param(w, at, params[i], names[i], param_refs[i]);
  });
  std::vector<UnionRefs> value_refs;
  value_refs.reserve(values.size());
  for (const auto& v : values) value_refs.push_back(value_data(w, v));
  const ListRef value_list = w.array(values.size(), value_size, 8, [&](std::size_t i, std::size_t at) {
    put_value(w, at, values[i], value_refs[i]);
  });
  return {param_list, value_list};
}

}  // namespace

void put_duration(ArchiveWriter& w, std::size_t at, const q::ICalendarDuration& d) {
  w.put_tag(at, d.neg);
  w.put<uint32_t>(at + 4, d.weeks);
  w.put<uint32_t>(at + 8, d.days);
  w.put<uint32_t>(at + 12, d.hours);
  w.put<uint32_t>(at + 16, d.minutes);
  w.put<uint32_t>(at + 20, d.seconds);
}

void put_date_time(ArchiveWriter& w, std::size_t at, const q::PartialDateTime& t) {
  w.put_tag(at, t.year.has_value());
  if (t.year) w.put<uint16_t>(at + 2, *t.year);
  const std::optional<uint8_t>* parts[] = {&t.month, &t.day, &t.hour, &t.minute, &t.second, &t.tz_hour, &t.tz_minute};
  for (std::size_t i = 0; i < 7; ++i) {
    w.put_tag(at + 4 + 2 * i, parts[i]->has_value());
    if (parts[i]->has_value()) w.put<uint8_t>(at + 5 + 2 * i, **parts[i]);
  }
  w.put_tag(at + 18, t.tz_minus);
}

ListRef write_icalendar_entries(ArchiveWriter& w, const std::vector<q::ICalendarEntry>& list) {
  struct EntryRefs {
    StringRef name;
    ListRef params;
    ListRef values;
  };
  std::vector<EntryRefs> refs(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    if (e.name.id == q::ICalendarProperty::kOther) refs[i].name = w.string(e.name.other);
    std::tie(refs[i].params, refs[i].values) = write_params_and_values(
        w, e.params, 48, e.values, 56, write_icalendar_parameter_data, put_icalendar_parameter,
        write_icalendar_value_data, put_icalendar_value);
  }
  return w.array(list.size(), 28, 4, [&](std::size_t i, std::size_t at) {
    w.put<uint8_t>(at, list[i].name.id);
    if (list[i].name.id == q::ICalendarProperty::kOther) w.put_string(at + 4, refs[i].name);
    w.put_list(at + 12, refs[i].params);
    w.put_list(at + 20, refs[i].values);
  });
}

ListRef write_icalendar_components(ArchiveWriter& w, const std::vector<q::ICalendarComponent>& list) {
  struct ComponentRefs {
    StringRef name;
    ListRef entries;
    ListRef children;
  };
  std::vector<ComponentRefs> refs(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& c = list[i];
    if (c.component_type.id == q::ICalendarComponentType::Other) refs[i].name = w.string(c.component_type.other);
    refs[i].entries = write_icalendar_entries(w, c.entries);
    refs[i].children = w.numbers(std::span<const uint32_t>(c.component_ids));
  }
  return w.array(list.size(), 28, 4, [&](std::size_t i, std::size_t at) {
    w.put<uint8_t>(at, static_cast<uint8_t>(list[i].component_type.id));
    if (list[i].component_type.id == q::ICalendarComponentType::Other) w.put_string(at + 4, refs[i].name);
    w.put_list(at + 12, refs[i].entries);
    w.put_list(at + 20, refs[i].children);
  });
}

ListRef write_vcard_entries(ArchiveWriter& w, const std::vector<q::VCardEntry>& list) {
  struct EntryRefs {
    std::optional<StringRef> group;
    StringRef name;
    ListRef params;
    ListRef values;
  };
  std::vector<EntryRefs> refs(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    if (e.group) refs[i].group = w.string(*e.group);
    if (e.name.id == q::VCardProperty::kOther) refs[i].name = w.string(e.name.other);
    std::tie(refs[i].params, refs[i].values) =
        write_params_and_values(w, e.params, 32, e.values, 24, write_vcard_parameter_data, put_vcard_parameter,
                                write_vcard_value_data, put_vcard_value);
  }
  return w.array(list.size(), 40, 4, [&](std::size_t i, std::size_t at) {
    w.put_tag(at, refs[i].group.has_value());
    if (refs[i].group) w.put_string(at + 4, *refs[i].group);
    w.put<uint8_t>(at + 12, list[i].name.id);
    if (list[i].name.id == q::VCardProperty::kOther) w.put_string(at + 16, refs[i].name);
    w.put_list(at + 24, refs[i].params);
    w.put_list(at + 32, refs[i].values);
  });
}

ListRef write_dead_properties(ArchiveWriter& w, const std::vector<DeadProperty>& list) {
  std::vector<std::pair<StringRef, std::optional<StringRef>>> texts(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].kind == DeadProperty::Kind::End) continue;
    texts[i].first = w.string(list[i].text);
    if (list[i].kind == DeadProperty::Kind::Start && list[i].attributes) texts[i].second = w.string(*list[i].attributes);
  }
  return w.array(list.size(), 24, 4, [&](std::size_t i, std::size_t at) {
    w.put<uint8_t>(at, static_cast<uint8_t>(list[i].kind));
    if (list[i].kind == DeadProperty::Kind::End) return;
    w.put_string(at + 4, texts[i].first);
    if (list[i].kind == DeadProperty::Kind::Start) {
      w.put_tag(at + 12, texts[i].second.has_value());
      if (texts[i].second) w.put_string(at + 16, *texts[i].second);
    }
  });
}

}  // namespace v016::store
