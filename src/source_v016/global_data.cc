#include "source_v016/global_data.h"

#include <fmt/format.h>

#include "adapter_v016/store_error.h"
#include "source_v016/global_queue.h"
#include "source_v016/global_rows.h"
#include "source_v016/global_spam.h"
#include "v016/registry/object.h"
#include "v016/registry/schema/task_variants.h"
#include "v016/store/registry/decode.h"

namespace source_v016 {
namespace {

using v016::store::ByteView;
using v016::store::Bytes;

model::ReportItem skipped(std::string message, std::string_view object, uint64_t id, model::Severity severity) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = model::ReportObject::named(std::string(object), id);
  item.category = model::ReportCategory::Skipped;
  item.severity = severity;
  return item;
}

// The registry object of `kind` stored as `value`, or the registry's
// deserialization error (causedBy, then value = the stored bytes).
v016::store::Result<v016::registry::Object> registry_object(uint16_t kind, ByteView value) {
  const uint8_t key[2] = {static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind)};
  auto decoded = v016::store::registry::decode_object(ByteView(key, 2), value);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return std::move(decoded->object);
}

template <class Records>
model::GlobalPage page_of(Records records, std::vector<model::ReportItem> items,
                          std::optional<Bytes> next = std::nullopt, std::optional<Bytes> resume = std::nullopt) {
  model::GlobalPage page{std::move(records), std::move(items), std::move(next), std::move(resume)};
  return page;
}

model::Result<model::GlobalPage> queue(const GlobalHandles& h, const std::optional<Bytes>& cursor, uint64_t limit) {
  auto rows = queued_message_rows(h.data, cursor, limit);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<model::QueuedMessage> records;
  std::vector<model::ReportItem> items;
  records.reserve(rows->rows.size());
  for (const auto& [id, value] : rows->rows) {
    auto message = decode_queued_message(id, value);
    if (message) {
      records.push_back(std::move(*message));
    } else {
      items.push_back(skipped("undecodable v0.16 queued message: " + message.error(), "queuedMessage", id,
                              model::Severity::Error));
    }
  }
  return page_of(std::move(records), std::move(items), std::move(rows->next));
}

model::Result<model::GlobalPage> tasks(const GlobalHandles& h, const std::optional<Bytes>& cursor, uint64_t limit) {
  auto rows = task_rows(h.data, cursor, limit);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<model::TaskRecord> records;
  std::vector<model::ReportItem> items;
  records.reserve(rows->rows.size());
  for (const auto& [id, value] : rows->rows) {
    auto object = registry_object(v016::registry::schema::Task::kKind, value);
    if (object) {
      records.push_back(model::TaskRecord{std::move(*object).to_value().to_json(), id});
    } else {
      items.push_back(
          skipped("undecodable v0.16 task: " + object.error().to_string(), "Task", id, model::Severity::Error));
    }
  }
  return page_of(std::move(records), std::move(items), std::move(rows->next));
}

model::Result<model::GlobalPage> reports(const GlobalHandles& h, const std::optional<Bytes>& cursor, uint64_t limit) {
  auto rows = pending_report_rows(h.data, cursor, limit);
  if (!rows) return std::unexpected(std::move(rows.error()));
  return page_of(std::move(rows->records), std::move(rows->items), std::move(rows->next), std::move(rows->resume));
}

model::Result<model::GlobalPage> spam_model(const GlobalHandles& h) {
  std::vector<model::SpamModel> records;
  std::vector<model::ReportItem> items;
  for (const SpamModelBlob& blob : kSpamModelBlobs) {
    const ByteView key(reinterpret_cast<const uint8_t*>(blob.key.data()), blob.key.size());
    auto bytes = h.blobs.get_blob(key);
    if (!bytes) return std::unexpected(adapter_v016::into_model_error(std::move(bytes.error())));
    if (!*bytes) continue;
    auto decoded = blob.decode(**bytes);
    if (decoded) {
      records.push_back(std::move(*decoded));
    } else {
      items.push_back(skipped("undecodable v0.16 spam model, v1 retrains it: " + decoded.error().to_string(),
                              blob.kind_name, 0, model::Severity::Warning));
    }
  }
  return page_of(std::move(records), std::move(items));
}

// The JSON form of a stored span (kind 0) or metric (kind 1), or the text
// of why it cannot be read.
std::expected<platform::json::Json, std::string> telemetry_json(uint8_t kind, ByteView value) {
  using v016::registry::schema::Metric;
  using v016::registry::schema::Trace;
  auto object = registry_object(kind == 0 ? Trace::kKind : Metric::kKind, value);
  if (!object) return std::unexpected(object.error().to_string());
  if (kind == 0) return span_json(*object->get<Trace>());
  return metric_json(*object->get<Metric>());
}

model::Result<model::GlobalPage> telemetry(const GlobalHandles& h, const std::optional<Bytes>& cursor,
                                           uint64_t limit) {
  TelemetryStores::Pair stores;
  if (h.telemetry) {
    auto pair = h.telemetry->get();
    if (!pair) return std::unexpected(std::move(pair.error()));
    stores = std::move(*pair);
  }
  auto rows = telemetry_rows(stores.spans.value_or(h.data), stores.metrics.value_or(h.data), cursor, limit);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<model::TelemetryRecord> records;
  std::vector<model::ReportItem> items;
  records.reserve(rows->spans.size() + rows->metrics.size());
  for (uint8_t kind : {model::TelemetryRecord::SPAN, model::TelemetryRecord::METRIC}) {
    const std::string_view name = kind == 0 ? "span" : "metric";
    for (const auto& [id, value] : kind == 0 ? rows->spans : rows->metrics) {
      auto json = telemetry_json(kind, value);
      if (json) {
        records.push_back(model::TelemetryRecord{std::move(*json), id, kind});
      } else {
        items.push_back(skipped(fmt::format("undecodable v0.16 {}: {}", name, json.error()), name, id,
                                model::Severity::Warning));
      }
    }
  }
  return page_of(std::move(records), std::move(items), std::move(rows->next), std::move(rows->resume));
}

}  // namespace

model::Result<model::GlobalPage> read_global_data(const GlobalHandles& handles, model::GlobalGroup group,
                                                  const std::optional<model::GlobalCursorBytes>& cursor,
                                                  uint64_t limit) {
  switch (group) {
    case model::GlobalGroup::Queue:
      return queue(handles, cursor, limit);
    case model::GlobalGroup::Reports:
      return reports(handles, cursor, limit);
    case model::GlobalGroup::Tasks:
      return tasks(handles, cursor, limit);
    case model::GlobalGroup::SpamModel:
      return spam_model(handles);
    case model::GlobalGroup::Telemetry:
      return telemetry(handles, cursor, limit);
  }
  return std::unexpected(model::Error::fatal("unknown global data group"));
}

}  // namespace source_v016
