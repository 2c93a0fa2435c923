// The iCalendar writer: BEGIN and END lines per component, one content line
// per entry, every line folded at 75 octets and ended by CR LF.
#include "generic/trc/leaf_text.h"
#include "v016/quillet/writer.h"

namespace v016::quillet {
namespace {

using Vt = ICalendarValueType;

// A date-time's text under a value type; empty for a type that carries
// none.
std::string date_time_text(const PartialDateTime& t, Vt type) {
  std::string out;
  switch (type) {
    case Vt::Date: generic::calendar::append_date_time_text(out, t, generic::calendar::DateTimeForm::Date); break;
    case Vt::DateTime:
      generic::calendar::append_date_time_text(out, t, generic::calendar::DateTimeForm::DateTime);
      break;
    case Vt::Time: generic::calendar::append_date_time_text(out, t, generic::calendar::DateTimeForm::Time); break;
    case Vt::UtcOffset:
      generic::calendar::append_date_time_text(out, t, generic::calendar::DateTimeForm::UtcOffset);
      break;
    default: break;
  }
  return out;
}

void write_name(FoldingWriter& w, std::string_view name) {
  if (name.size() < FoldingWriter::kLineLimit) {
    w.write_token(name);
  } else {
    w.write_str(name);
  }
}

void write_parameter_value(FoldingWriter& w, const ICalendarParameter& p) {
  const auto& v = p.value;
  switch (kind_of(v)) {
    case ParamKind::Text: write_param_value(w, std::get<std::string>(v)); break;
    case ParamKind::Integer: w.write_str(std::to_string(std::get<uint64_t>(v))); break;
    case ParamKind::Bool:
      if (p.name.id == ICalendarParameterName::Range) {
        w.write_token("THISANDFUTURE");
      } else {
        w.write_token(std::get<bool>(v) ? "TRUE" : "FALSE");
      }
      break;
    case ParamKind::Uri:
      w.write_token("\"");
      write_uri(w, std::get<Uri>(v), false);
      w.write_token("\"");
      break;
    case ParamKind::Related:
    case ParamKind::ScheduleForceSend: w.write_token(*as_text(v)); break;
    case ParamKind::Duration: w.write_str(std::get<ICalendarDuration>(v).text()); break;
    case ParamKind::Null: break;
    default: write_param_value(w, *as_text(v)); break;
  }
}

void write_value(FoldingWriter& w, const ICalendarValue& v, Vt type) {
  switch (kind_of(v)) {
    case ValueKind::Binary: write_base64(w, std::get<Binary>(v).bytes); break;
    case ValueKind::Boolean: w.write_token(std::get<bool>(v) ? "TRUE" : "FALSE"); break;
    case ValueKind::Uri: write_uri(w, std::get<Uri>(v), true); break;
    case ValueKind::PartialDateTime: w.write_str(date_time_text(std::get<PartialDateTime>(v), type)); break;
    case ValueKind::Duration: w.write_str(std::get<ICalendarDuration>(v).text()); break;
    case ValueKind::RecurrenceRule: {
      std::string text;
      std::get<Box<ICalendarRecurrenceRule>>(v)->write_to(text);
      w.write_str(text);
      break;
    }
    case ValueKind::Period: {
      std::string text;
      write_period(std::get<ICalendarPeriod>(v), text);
      w.write_str(text);
      break;
    }
    case ValueKind::Float: w.write_str(generic::trc::float_text(std::get<double>(v))); break;
    case ValueKind::Integer: w.write_str(std::to_string(std::get<int64_t>(v))); break;
    case ValueKind::Text: {
      const bool escape = type != Vt::Recur;
      write_text(w, std::get<Text>(v).text, escape, escape);
      break;
    }
    default: w.write_token(*as_text(v)); break;
  }
}

void write_entry(std::string& out, const ICalendarEntry& entry) {
  FoldingWriter w(out);
  w.write_str(entry.name.as_str());
  if (!entry.values.empty() && kind_of(entry.values.front()) == ValueKind::Binary) w.write_token(";ENCODING=BASE64");
  std::optional<Vt> value_type;
  const ICalendarParameter* previous = nullptr;
  for (const auto& p : entry.params) {
    const bool null = kind_of(p.value) == ParamKind::Null;
    if (previous && previous->name == p.name) {
      w.write_token(",");
    } else {
      w.write_token(";");
      write_name(w, p.name.as_str());
      if (!null) w.write_token("=");
    }
    write_parameter_value(w, p);
    if (const auto* t = std::get_if<Vt>(&p.value)) value_type = *t;
    previous = null ? nullptr : &p;
  }
  w.write_token(":");
  const auto [kind, separator] = entry.name.value_kind();
  const Vt type = value_type ? *value_type : is_value_type(kind) ? static_cast<Vt>(kind) : Vt::Text;
  for (std::size_t i = 0; i < entry.values.size(); ++i) {
    if (i) w.write_token(separator == ValueSeparator::Comma ? "," : ";");
    write_value(w, entry.values[i], type);
  }
  out += "\r\n";
}

void write_boundary(std::string& out, std::string_view prefix, std::string_view name) {
  out += prefix;
  FoldingWriter w(out, prefix.size());
  if (name.size() < FoldingWriter::kLineLimit) {
    w.write_token(name);
  } else {
    w.write_str(name);
  }
  out += "\r\n";
}

}  // namespace

void write_date_time(const PartialDateTime& value, ICalendarValueType type, std::string& out) {
  out += date_time_text(value, type == Vt::DateTime ? Vt::DateTime : Vt::Date);
}

void write_period(const ICalendarPeriod& period, std::string& out) {
  if (const auto* se = std::get_if<0>(&period)) {
    out += date_time_text(se->first, Vt::DateTime);
    out += '/';
    out += date_time_text(se->second, Vt::DateTime);
  } else {
    const auto& sd = std::get<1>(period);
    out += date_time_text(sd.first, Vt::DateTime);
    out += '/';
    sd.second.write_to(out);
  }
}

void write_icalendar_entries(std::string& out, const std::vector<ICalendarEntry>& entries) {
  for (const auto& e : entries) write_entry(out, e);
}

void ICalendar::write_to(std::string& out) const {
  if (components.empty()) return;
  // Each component once, children in order, each closed after its children;
  // an index out of range or met a second time (never from the parser) is
  // skipped, so a damaged tree cannot be followed without end.
  std::vector<bool> written(components.size(), false);
  struct Frame {
    uint32_t index;
    std::size_t next_child;
  };
  std::vector<Frame> stack;
  stack.reserve(4);
  auto open = [&](uint32_t index) {
    written[index] = true;
    const auto& c = components[index];
    write_boundary(out, "BEGIN:", c.component_type.as_str());
    write_icalendar_entries(out, c.entries);
    stack.push_back({index, 0});
  };
  open(0);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& children = components[top.index].component_ids;
    if (top.next_child < children.size()) {
      const uint32_t child = children[top.next_child++];
      if (child < components.size() && !written[child]) open(child);
      continue;
    }
    write_boundary(out, "END:", components[top.index].component_type.as_str());
    stack.pop_back();
  }
}

}  // namespace v016::quillet
