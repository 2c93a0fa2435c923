#include "v1/groupware/event_index_items.h"

#include <array>
#include <limits>

#include "platform/hash/xxh3.h"

namespace v1::groupware::calendar {
namespace {

namespace st = v1::common::storage;
using quillet::ICalendarComponentType;
using quillet::ICalendarProperty;

bool is_hashed_component(const ICalendarComponentType& type) {
  if (type.is_other()) return false;
  return type.id == ICalendarComponentType::kVevent || type.id == ICalendarComponentType::kVtodo ||
         type.id == ICalendarComponentType::kVjournal || type.id == ICalendarComponentType::kVfreebusy;
}

bool is_hashed_property(const ICalendarProperty& property) {
  static const std::array<uint8_t, 8> ids = [] {
    std::array<uint8_t, 8> out{};
    const std::array<std::string_view, 8> names = {"CATEGORIES", "COMMENT",  "DESCRIPTION", "LOCATION",
                                                   "SUMMARY",    "ATTENDEE", "ORGANIZER",   "UID"};
    for (std::size_t i = 0; i < names.size(); ++i) out[i] = ICalendarProperty::find(names[i])->id;
    return out;
  }();
  if (property.is_other()) return false;
  for (uint8_t id : ids)
    if (property.id == id) return true;
  return false;
}

// A text, or a URI held as text.
const std::string* hashed_text_of(const quillet::ICalendarText* text, const quillet::ICalendarUri* uri) {
  if (text != nullptr) return &text->text;
  if (uri != nullptr) return std::get_if<std::string>(&uri->value);
  return nullptr;
}

}  // namespace

uint64_t event_content_hash(const quillet::ICalendar& calendar, int64_t range_start, uint32_t range_span) {
  uint64_t hash = 0;
  for (const quillet::ICalendarComponent& component : calendar.components) {
    if (!is_hashed_component(component.component_type)) continue;
    for (const quillet::ICalendarEntry& entry : component.entries) {
      if (!is_hashed_property(entry.name)) continue;
      for (const quillet::ICalendarValue& v : entry.values) {
        const std::string* text = hashed_text_of(std::get_if<quillet::ICalendarText>(&v.value),
                                                 std::get_if<quillet::ICalendarUri>(&v.value));
        if (text != nullptr) hash ^= platform::hash::xxh3_64(*text);
      }
      for (const quillet::ICalendarParameter& p : entry.params) {
        const std::string* text = hashed_text_of(std::get_if<quillet::ICalendarText>(&p.value.value),
                                                 std::get_if<quillet::ICalendarUri>(&p.value.value));
        if (text != nullptr) hash ^= platform::hash::xxh3_64(*text);
      }
    }
  }
  int64_t range = 0;
  if (__builtin_add_overflow(range_start, static_cast<int64_t>(range_span), &range)) {
    range = std::numeric_limits<int64_t>::max();
  }
  return hash ^ static_cast<uint64_t>(range);
}

std::vector<st::IndexItem> event_index_items(const EventIndexSource& event) {
  std::vector<st::IndexItem> items;
  items.reserve(5);
  const uint64_t hash =
      event.parsed != nullptr ? event_content_hash(*event.parsed, event.range_start, event.range_span) : 0;
  items.emplace_back(st::item::SearchIndex{1, hash});
  items.emplace_back(st::item::Index{
      0, st::IndexValue::slice(
             v1::store::ByteView(reinterpret_cast<const uint8_t*>(event.text.data()), event.text.size()))});
  items.emplace_back(st::item::Quota{event.size});
  items.emplace_back(st::item::LogItem{2, std::nullopt});
  items.emplace_back(st::item::Counter{8});
  return items;
}

}  // namespace v1::groupware::calendar
