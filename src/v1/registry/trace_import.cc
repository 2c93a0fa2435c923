#include "v1/registry/trace_import.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "generic/registry/json_walk.h"
#include "platform/json/json.h"
#include "platform/try.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/types/text_forms.h"
#include "v1/trc/event_type.h"
#include "v1/trc/key.h"

namespace v1::registry {

using platform::json::Json;

namespace {

constexpr std::string_view kNotAMap = "expected a map of string keys to values";

// The nesting the import rules walk: each List or Event value one level. As
// deep as the registry's own reader allows, so what is read can be written.
struct ImportDepth {
  unsigned levels = 0;
};

std::expected<schema::TraceValue, ReadError> read_import_value(const Json& value, ImportDepth depth);
std::expected<std::vector<types::Item<schema::TraceKeyValue>>, ReadError> read_import_pairs(const Json* member,
                                                                                            ImportDepth depth);

// The members of a list object as (position, value), ascending by position;
// equal positions keep the byte order of their names (the parsed value keeps
// its members sorted by name).
std::expected<std::vector<std::pair<std::uint32_t, const Json*>>, ReadError> import_positions(const Json& list) {
  std::vector<std::pair<std::uint32_t, const Json*>> out;
  for (auto it = list.begin(); it != list.end(); ++it) {
    auto position = generic::registry::walk::item_number(it.key());
    if (!position) return std::unexpected(invalid_integer_key(it.key()));
    out.emplace_back(*position, &it.value());
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// The "event" member of `object`: an event type name, absent the default.
std::expected<std::uint16_t, ReadError> read_import_event_type(const Json& object) {
  auto it = object.find("event");
  if (it == object.end()) return schema::TraceEvent{}.event;
  if (!it->is_string()) return std::unexpected(ReadError::invalid_type(*it, "a string"));
  const auto& name = it->get_ref<const std::string&>();
  auto event = v1::trc::EventType::try_parse(name);
  if (!event) return std::unexpected(ReadError::unknown_variant(name, {}));
  return event->code();
}

std::expected<std::vector<types::Item<schema::TraceKeyValue>>, ReadError> read_import_pairs(const Json* member,
                                                                                            ImportDepth depth) {
  std::vector<types::Item<schema::TraceKeyValue>> out;
  if (member == nullptr) return out;
  if (!member->is_object()) return std::unexpected(ReadError::custom(std::string(kNotAMap)));
  TW_TRY(auto entries, import_positions(*member));
  out.reserve(entries.size());
  for (const auto& [position, entry] : entries) {
    types::Item<schema::TraceKeyValue> item;
    item.number = position;
    if (entry->is_object()) {
      if (auto key = entry->find("key"); key != entry->end()) {
        if (!key->is_string()) return std::unexpected(ReadError::invalid_type(*key, "a string"));
        const auto& name = key->get_ref<const std::string&>();
        auto parsed = v1::trc::try_parse_key(name);
        if (!parsed) return std::unexpected(ReadError::unknown_variant(name, {}));
        item.value.key = static_cast<std::uint16_t>(*parsed);
      }
      if (auto value = entry->find("value"); value != entry->end()) {
        TW_TRY(item.value.value, read_import_value(*value, depth));
      }
    }
    out.push_back(std::move(item));
  }
  return out;
}

std::expected<schema::TraceValue, ReadError> read_import_value(const Json& value, ImportDepth depth) {
  std::string_view type;
  if (value.is_object())
    if (auto tag = value.find("@type"); tag != value.end() && tag->is_string()) type = tag->get_ref<const std::string&>();
  const Json* inner = nullptr;
  if (value.is_object())
    if (auto it = value.find("value"); it != value.end()) inner = &*it;

  schema::TraceValue out;
  if (type == "List" || type == "Event") {
    if (depth.levels >= engine::kMaxNesting) return std::unexpected(ReadError::custom("recursion limit exceeded"));
    ++depth.levels;
  }
  if (type == "List") {
    out.variant = schema::TraceValue::kList;
    if (inner == nullptr) return out;
    if (!inner->is_object()) return std::unexpected(ReadError::custom(std::string(kNotAMap)));
    TW_TRY(auto entries, import_positions(*inner));
    for (const auto& [position, entry] : entries) {
      TW_TRY(auto element, read_import_value(*entry, depth));
      out.list.value.push_back(types::Item<schema::TraceValue>{position, std::move(element)});
    }
    return out;
  }
  if (type == "Event") {
    out.variant = schema::TraceValue::kEvent;
    TW_TRY(out.event.event, read_import_event_type(value));
    TW_TRY(out.event.value, read_import_pairs(inner, depth));
    return out;
  }
  if (type == "UTCDateTime") {
    out.variant = schema::TraceValue::kUTCDateTime;
    TW_TRY(out.uTCDateTime.value, read_trace_timestamp(value, "value"));
    return out;
  }
  // Everything else follows the registry's rules, read from the value as it
  // stands.
  static const desc::TypeDesc* const kTraceValue = desc::find_type("TraceValue");
  engine::ReadContext ctx;
  ctx.now = engine::now_seconds();
  ctx.depth = depth.levels;
  if (auto e = engine::read_json(*kTraceValue, value, &out, ctx)) return std::unexpected(std::move(*e));
  return out;
}

}  // namespace

ReadError invalid_integer_key(std::string_view name) {
  return ReadError::custom("invalid integer key: " + std::string(name));
}

std::expected<types::UTCDateTime, ReadError> read_trace_timestamp(const Json& object, std::string_view member) {
  if (!object.is_object()) return engine::now_seconds();
  auto it = object.find(std::string(member));
  if (it == object.end()) return engine::now_seconds();
  const Json& value = *it;
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::unexpected(ReadError::custom("invalid DateTime"));
    return types::UTCDateTime{static_cast<std::int64_t>(value.get<std::uint64_t>())};
  }
  if (value.is_number_integer()) return types::UTCDateTime{value.get<std::int64_t>()};
  if (value.is_number_float()) return std::unexpected(ReadError::custom("invalid DateTime"));
  if (value.is_string()) {
    auto parsed = types::parse_datetime(value.get_ref<const std::string&>());
    if (!parsed) return std::unexpected(ReadError::custom("invalid DateTime"));
    return *parsed;
  }
  return std::unexpected(ReadError::invalid_type(value, "a string"));
}

std::expected<std::vector<types::Item<schema::TraceKeyValue>>, ReadError> read_trace_key_values(const Json* member) {
  return read_import_pairs(member, ImportDepth{});
}

std::expected<schema::TraceValue, ReadError> read_trace_value_import(const Json& value) {
  return read_import_value(value, ImportDepth{});
}

std::expected<std::vector<types::Item<schema::TraceEvent>>, ReadError> read_trace_events(const Json& record) {
  std::vector<types::Item<schema::TraceEvent>> out;
  if (!record.is_object()) return out;
  auto events = record.find("events");
  if (events == record.end()) return out;
  if (!events->is_object()) return std::unexpected(ReadError::custom(std::string(kNotAMap)));
  TW_TRY(auto entries, import_positions(*events));
  out.reserve(entries.size());
  for (const auto& [position, entry] : entries) {
    types::Item<schema::TraceEvent> item;
    item.number = position;
    if (entry->is_object()) {
      TW_TRY(item.value.event, read_import_event_type(*entry));
      TW_TRY(item.value.timestamp, read_trace_timestamp(*entry, "timestamp"));
      auto pairs = entry->find("keyValues");
      TW_TRY(item.value.keyValues, read_import_pairs(pairs == entry->end() ? nullptr : &*pairs, ImportDepth{}));
    } else {
      item.value.timestamp = engine::now_seconds();
    }
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace v1::registry
