// The iCalendar text writer: the component walk, content lines with their
// parameters, and the text of every value kind.
#include "v1/quillet/writer_icalendar.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "generic/calendar/names.h"
#include "generic/trc/leaf_text.h"
#include "platform/try.h"
#include "v1/groupware/byte_counter.h"
#include "v1/quillet/icalendar_words.h"

namespace v1::quillet {
namespace {

using VT = ICalendarValueType;
using PN = ICalendarParameterName;

// The keyword of member `member` of a word list; empty past its end.
std::string_view icalendar_list_keyword(std::span<const std::string_view> list, uint8_t member) {
  return member < list.size() ? list[member] : std::string_view();
}

template <class E>
std::string_view icalendar_enum_keyword(std::span<const std::string_view> list, E value) {
  return icalendar_list_keyword(list, static_cast<uint8_t>(value));
}

std::string_view icalendar_value_type_name(VT type) {
  const auto i = static_cast<uint8_t>(type);
  // The keyword kinds have no name of their own and count as TEXT.
  return i < std::size(kICalendarValueTypeNames) ? kICalendarValueTypeNames[i] : "TEXT";
}

bool icalendar_write_inline_data(FoldedWriter& w, const Data& data, bool in_parameter) {
  if (!w.write_text("data:")) return false;
  if (data.content_type) {
    const bool ok = in_parameter ? w.write_param_value(*data.content_type) : w.write_text(*data.content_type);
    if (!ok) return false;
  }
  if (!w.write_whole(";") || !w.write_whole("base64,")) return false;
  bool failed = false;
  w.write_base64(data.data, failed);
  return !failed;
}

// A list of numbers after its part name, "," between them.
template <class N>
bool icalendar_write_rule_numbers(FoldedWriter& w, std::string_view part, const std::vector<N>& list) {
  if (list.empty()) return true;
  if (!w.write_bytes(part)) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0 && !w.write_bytes(",")) return false;
    if (!w.write_signed_number(list[i])) return false;
  }
  return true;
}

bool icalendar_write_rule_weekday(FoldedWriter& w, ICalendarWeekday day) {
  return w.write_bytes(icalendar_enum_keyword(words::kWeekdayWords, day));
}

// Quoted when it holds a space, '"', ',', ':', ';' or '=', or always.
bool icalendar_write_param_text(FoldedWriter& w, std::string_view text, bool always_quoted) {
  if (always_quoted || text.find_first_of(" \",:;=") != std::string_view::npos) return w.write_quoted_param_value(text);
  return w.write_param_value(text);
}

bool icalendar_write_parameter_value(FoldedWriter& w, const ICalendarParameter& p) {
  const auto& v = p.value.value;
  const auto keyword = [&](std::span<const std::string_view> list, auto member) {
    return w.write_param_value(icalendar_enum_keyword(list, member));
  };
  switch (v.index()) {
    case 0: return icalendar_write_param_text(w, std::get<0>(v).text, p.name == PN::known(PN::kJsptr));
    case 1: return w.write_padded_number(std::get<1>(v), 0);
    case 2:
      if (p.name == PN::known(PN::kRange)) return w.write_whole("THISANDFUTURE");
      return w.write_whole(std::get<2>(v) ? "TRUE" : "FALSE");
    case 3: {
      const auto& uri = std::get<3>(v).value;
      if (!w.write_whole("\"")) return false;
      const bool ok = uri.index() == 0 ? w.write_param_value(std::get<0>(uri))
                                       : icalendar_write_inline_data(w, std::get<1>(uri), true);
      return ok && w.write_whole("\"");
    }
    case 4: return keyword(words::kUserTypeWords, std::get<4>(v));
    case 5: return keyword(words::kFreeBusyTypeWords, std::get<5>(v));
    case 6: return keyword(words::kParticipationStatusWords, std::get<6>(v));
    case 7: return keyword(words::kRelatedWords, std::get<7>(v));
    case 8: return keyword(words::kRelationshipTypeWords, std::get<8>(v));
    case 9: return keyword(words::kParticipationRoleWords, std::get<9>(v));
    case 10: return keyword(words::kScheduleAgentWords, std::get<10>(v));
    case 11: return keyword(words::kScheduleForceSendWords, std::get<11>(v));
    case 12: return w.write_param_value(icalendar_value_type_name(std::get<12>(v)));
    case 13: return keyword(words::kDisplayTypeWords, std::get<13>(v));
    case 14: return keyword(words::kFeatureTypeWords, std::get<14>(v));
    case 15: return w.write_duration(std::get<15>(v));
    case 16: return icalendar_write_param_text(w, std::get<16>(v).as_str(), false);
    default: return true;  // Null: the name stands alone
  }
}

bool icalendar_is_null_parameter(const ICalendarParameter& p) { return std::holds_alternative<ICalendarNull>(p.value.value); }

bool icalendar_write_parameters(FoldedWriter& w, const std::vector<ICalendarParameter>& params) {
  const ICalendarParameter* previous = nullptr;
  for (const auto& p : params) {
    const bool null = icalendar_is_null_parameter(p);
    if (previous != nullptr && previous->name == p.name) {
      if (!w.write_whole(",")) return false;
    } else {
      if (!w.write_whole(";") || !w.write_token(p.name.as_str())) return false;
      if (!null && !w.write_whole("=")) return false;
    }
    if (!icalendar_write_parameter_value(w, p)) return false;
    previous = null ? nullptr : &p;
  }
  return true;
}

VT icalendar_effective_value_type(const ICalendarEntry& entry) {
  std::optional<VT> explicit_type;
  for (const auto& p : entry.params) {
    if (const auto* t = std::get_if<VT>(&p.value.value)) explicit_type = *t;
  }
  if (explicit_type) return *explicit_type;
  const VT type = entry.name.value_info().type;
  return type >= VT::CalendarScale ? VT::Text : type;
}

struct ComponentFrame {
  const ICalendarComponent* component = nullptr;
  const std::vector<uint32_t>* list = nullptr;
  std::size_t position = 0;
};

// The open components; eight levels without allocation.
class ComponentStack {
 public:
  bool empty() const { return depth_ == 0; }
  void push(const ComponentFrame& frame) {
    if (depth_ < kInlineFrames) {
      inline_[depth_] = frame;
    } else {
      more_.push_back(frame);
    }
    ++depth_;
  }
  ComponentFrame pop() {
    --depth_;
    if (depth_ < kInlineFrames) return inline_[depth_];
    const ComponentFrame frame = more_.back();
    more_.pop_back();
    return frame;
  }

 private:
  static constexpr std::size_t kInlineFrames = 8;
  std::array<ComponentFrame, kInlineFrames> inline_{};
  std::vector<ComponentFrame> more_;
  std::size_t depth_ = 0;
};

// One bit per component index; inline up to 256 components.
class VisitedComponents {
 public:
  explicit VisitedComponents(std::size_t count) {
    if (count > kInlineWords * 64) heap_.assign((count + 63) / 64, 0);
  }
  // Sets the bit; false when it was set already.
  bool visit(uint32_t index) {
    uint64_t& word = heap_.empty() ? inline_[index / 64] : heap_[index / 64];
    const uint64_t bit = uint64_t{1} << (index % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }

 private:
  static constexpr std::size_t kInlineWords = 4;
  std::array<uint64_t, kInlineWords> inline_{};
  std::vector<uint64_t> heap_;
};

bool icalendar_write_components(FoldedWriter& w, const std::vector<ICalendarComponent>& components) {
  static const std::vector<uint32_t> kRoot{0};
  VisitedComponents visited(components.size());
  ComponentStack stack;
  const std::vector<uint32_t>* list = &kRoot;
  std::size_t position = 0;
  for (;;) {
    if (position >= list->size()) {
      if (stack.empty()) return true;
      const ComponentFrame frame = stack.pop();
      if (!w.write_boundary_line("END:", frame.component->component_type.as_str())) return false;
      list = frame.list;
      position = frame.position;
      continue;
    }
    const uint32_t index = (*list)[position++];
    if (index >= components.size() || !visited.visit(index)) continue;
    const ICalendarComponent& component = components[index];
    const std::string_view name = component.component_type.as_str();
    if (!w.write_boundary_line("BEGIN:", name)) return false;
    for (const auto& entry : component.entries) {
      const auto member = entry.name.member();
      if (member == ICalendarProperty::kBegin || member == ICalendarProperty::kEnd) continue;
      if (!entry.write_to(w)) return false;
    }
    if (component.component_ids.empty()) {
      if (!w.write_boundary_line("END:", name)) return false;
      continue;
    }
    stack.push({&component, list, position});
    list = &component.component_ids;
    position = 0;
  }
}

}  // namespace

std::optional<DateTimeForm> date_time_form(ICalendarValueType type) {
  switch (type) {
    case VT::Date: return DateTimeForm::Date;
    case VT::DateTime: return DateTimeForm::DateTime;
    case VT::Time: return DateTimeForm::Time;
    case VT::UtcOffset: return DateTimeForm::UtcOffset;
    default: return std::nullopt;
  }
}

bool write_recurrence_rule(FoldedWriter& w, const ICalendarRecurrenceRule& rule) {
  if (!w.write_bytes("FREQ=") || !w.write_bytes(icalendar_enum_keyword(words::kFrequencyWords, rule.freq))) return false;
  if (rule.until) {
    const auto& u = *rule.until;
    const bool full = u.year && u.month && u.day && u.hour && u.minute;
    if (!w.write_bytes(";UNTIL=") ||
        !w.write_date_time_form(u, full ? DateTimeForm::DateTime : DateTimeForm::Date))
      return false;
  }
  if (rule.count && *rule.count != 0) {
    if (!w.write_bytes(";COUNT=") || !w.write_padded_number(*rule.count, 0)) return false;
  }
  if (rule.interval) {
    if (!w.write_bytes(";INTERVAL=") || !w.write_padded_number(*rule.interval, 0)) return false;
  }
  if (!icalendar_write_rule_numbers(w, ";BYSECOND=", rule.bysecond) || !icalendar_write_rule_numbers(w, ";BYMINUTE=", rule.byminute) ||
      !icalendar_write_rule_numbers(w, ";BYHOUR=", rule.byhour))
    return false;
  if (!rule.byday.empty()) {
    if (!w.write_bytes(";BYDAY=")) return false;
    for (std::size_t i = 0; i < rule.byday.size(); ++i) {
      const auto& day = rule.byday[i];
      if (i > 0 && !w.write_bytes(",")) return false;
      if (day.ordwk && !w.write_signed_number(*day.ordwk)) return false;
      if (!icalendar_write_rule_weekday(w, day.weekday)) return false;
    }
  }
  if (!icalendar_write_rule_numbers(w, ";BYMONTHDAY=", rule.bymonthday) ||
      !icalendar_write_rule_numbers(w, ";BYYEARDAY=", rule.byyearday) || !icalendar_write_rule_numbers(w, ";BYWEEKNO=", rule.byweekno))
    return false;
  if (!rule.bymonth.empty()) {
    if (!w.write_bytes(";BYMONTH=")) return false;
    for (std::size_t i = 0; i < rule.bymonth.size(); ++i) {
      const int month = rule.bymonth[i];
      if (i > 0 && !w.write_bytes(",")) return false;
      if (!w.write_padded_number(static_cast<uint64_t>(month < 0 ? -month : month), 0)) return false;
      if (month < 0 && !w.write_bytes("L")) return false;
    }
  }
  if (!icalendar_write_rule_numbers(w, ";BYSETPOS=", rule.bysetpos)) return false;
  if (rule.wkst && (!w.write_bytes(";WKST=") || !icalendar_write_rule_weekday(w, *rule.wkst))) return false;
  if (rule.rscale || rule.skip) {
    const CalendarScale scale = rule.rscale.value_or(CalendarScale::Gregorian);
    if (!w.write_bytes(";RSCALE=") || !w.write_bytes(icalendar_enum_keyword(kCalendarScaleNames, scale))) return false;
  }
  if (rule.skip && (!w.write_bytes(";SKIP=") || !w.write_bytes(icalendar_enum_keyword(words::kSkipWords, *rule.skip)))) return false;
  return true;
}

bool write_icalendar_value(FoldedWriter& w, const ICalendarValue& value, ICalendarValueType effective) {
  const auto& v = value.value;
  switch (v.index()) {
    case 0: {
      bool failed = false;
      w.write_base64(std::get<0>(v).bytes, failed);
      return !failed;
    }
    case 1: return w.write_whole(std::get<1>(v) ? "TRUE" : "FALSE");
    case 2: {
      const auto& uri = std::get<2>(v).value;
      if (uri.index() == 0) return w.write_line_breaks_escaped(std::get<0>(uri));
      return icalendar_write_inline_data(w, std::get<1>(uri), false);
    }
    case 3: {
      const auto form = date_time_form(effective);
      return !form || w.write_date_time_form(std::get<3>(v), *form);
    }
    case 4: return w.write_duration(std::get<4>(v));
    case 5: return write_recurrence_rule(w, *std::get<5>(v));
    case 6: {
      const ICalendarPeriod& period = *std::get<6>(v);
      if (!w.write_date_time_form(period.start, DateTimeForm::DateTime) || !w.write_bytes("/")) return false;
      if (const auto* end = std::get_if<PartialDateTime>(&period.end))
        return w.write_date_time_form(*end, DateTimeForm::DateTime);
      return w.write_duration(std::get<ICalendarDuration>(period.end));
    }
    case 7: return w.write_text(generic::trc::float_text(std::get<7>(v)));
    case 8: return w.write_signed_number(std::get<8>(v));
    case 9: {
      const std::string& text = std::get<9>(v).text;
      if (effective == VT::CalAddress || effective == VT::Uri) return w.write_line_breaks_escaped(text);
      const bool escape = effective != VT::Recur;
      return w.write_escaped_text(text, escape, escape);
    }
    case 10: return w.write_whole(icalendar_enum_keyword(kCalendarScaleNames, std::get<10>(v)));
    case 11: return w.write_whole(icalendar_enum_keyword(words::kMethodWords, std::get<11>(v)));
    case 12: return w.write_whole(icalendar_enum_keyword(words::kClassificationWords, std::get<12>(v)));
    case 13: return w.write_whole(icalendar_enum_keyword(words::kStatusWords, std::get<13>(v)));
    case 14: return w.write_whole(icalendar_enum_keyword(words::kTransparencyWords, std::get<14>(v)));
    case 15: return w.write_whole(icalendar_enum_keyword(words::kActionWords, std::get<15>(v)));
    case 16: return w.write_whole(icalendar_enum_keyword(words::kFreeBusyTypeWords, std::get<16>(v)));
    case 17: return w.write_whole(icalendar_enum_keyword(words::kParticipantTypeWords, std::get<17>(v)));
    case 18: return w.write_whole(icalendar_enum_keyword(words::kResourceTypeWords, std::get<18>(v)));
    default: return w.write_whole(icalendar_enum_keyword(words::kProximityWords, std::get<19>(v)));
  }
}

bool ICalendarEntry::write_to(FoldedWriter& w) const {
  if (!w.write_token(name.as_str())) return false;
  if (!values.empty() && std::holds_alternative<ICalendarBinary>(values.front().value)) {
    if (!w.write_whole(";ENCODING=BASE64")) return false;
    const bool has_value_param =
        std::any_of(params.begin(), params.end(), [](const auto& p) { return p.name == PN::known(PN::kValue); });
    if (!has_value_param && !w.write_whole(";VALUE=BINARY")) return false;
  }
  if (!icalendar_write_parameters(w, params) || !w.write_whole(":")) return false;
  const VT effective = icalendar_effective_value_type(*this);
  const std::string_view separator =
      name.value_info().separator == ICalendarValueSeparator::Comma ? std::string_view(",") : std::string_view(";");
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && !w.write_whole(separator)) return false;
    if (!write_icalendar_value(w, values[i], effective)) return false;
  }
  return w.line_end();
}

WriteResult ICalendar::write_to(TextSink sink) const {
  LineBuffer buffer(sink);
  FoldedWriter writer(buffer);
  if (icalendar_write_components(writer, components) && buffer.flush()) return {};
  return std::unexpected(buffer.error().value_or(WriteError{}));
}

std::expected<std::string, WriteError> ICalendar::to_text() const {
  std::string text;
  StringSink sink{text};
  TW_CHECK(write_to(sink));
  return text;
}

uint64_t ICalendar::text_size() const {
  uint64_t total = 0;
  groupware::ByteCounter counter(total);
  // After a failure the count holds what was handed over before it.
  (void)write_to(counter);
  return total;
}

}  // namespace v1::quillet
