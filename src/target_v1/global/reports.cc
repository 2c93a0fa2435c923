#include "target_v1/global/reports.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "v1/registry/engine.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/dmarc_report.h"
#include "v1/registry/schema/task.h"
#include "v1/registry/schema/tls_report.h"
#include "v1/smtp/reporting/report_rows.h"
#include "v1/store/registry/index_entries.h"
#include "v1/store/registry/registry_task.h"

namespace target_v1::global::reports {
namespace {

using v1::registry::ObjectType;
using v1::registry::schema::DmarcInternalReport;
using v1::registry::schema::TlsInternalReport;

constexpr const char* kRowTooLong = "a report row exceeds the v1 row size limit; the report was not copied";
constexpr const char* kIdentifierMismatch =
    "the report's policy identifiers do not match its policies one to one; v1 keys each policy by its content "
    "instead, so sessions v1 adds to this report later may be listed under a second copy of a policy";

v1::store::ValueClass record_class(uint16_t kind, uint64_t id) {
  return v1::store::RegistryClass(v1::store::RegistryObject{kind, id});
}

v1::store::ValueClass domain_index(uint16_t kind, const std::string& domain, std::optional<uint64_t> policy,
                                   int64_t date_range_end) {
  return v1::store::report_unique_class(kind, domain, policy, static_cast<uint64_t>(date_range_end));
}

uint8_t task_kind(uint16_t kind) {
  return static_cast<uint8_t>(kind == kDmarcKind ? v1::registry::schema::Task::kDmarcReport
                                                 : v1::registry::schema::Task::kTlsReport);
}

v1::store::ValueClass task_due(uint16_t kind, uint64_t id, uint64_t due) {
  return v1::store::TaskQueueClass{v1::store::TaskQueueClass::Form::Due, v1::store::TaskId::explicit_id(id),
                                   task_kind(kind), due};
}

v1::store::ValueClass task_record(uint64_t id) {
  return v1::store::TaskQueueClass{v1::store::TaskQueueClass::Form::Task, v1::store::TaskId::explicit_id(id), 0, 0};
}

// The clears of an earlier copy: record, domain index entry, task record,
// both due entries.
void clear_earlier(v1::store::WriteBatch& batch, uint16_t kind, uint64_t id, v1::store::ValueClass domain_entry,
                   int64_t deliver_at) {
  batch.clear(record_class(kind, id));
  batch.clear(std::move(domain_entry));
  batch.clear(task_record(id));
  batch.clear(task_due(kind, id, static_cast<uint64_t>(deliver_at)));
  batch.clear(task_due(kind, id, std::numeric_limits<uint64_t>::max()));
}

void push_rows(v1::store::WriteBatch& batch, uint16_t kind, uint64_t id, const v1::smtp::reporting::ReportRows& rows) {
  std::vector<std::pair<uint64_t, v1::store::Bytes>> entries(rows.policies.begin(), rows.policies.end());
  std::vector<v1::store::WriteBatch::TextCount> counts;
  for (const auto& row : rows.rows) counts.push_back({row.start, row.end, row.count});
  const std::string_view text(reinterpret_cast<const char*>(rows.bytes.data()), rows.bytes.size());
  batch.push_indexed_entries(id, static_cast<uint8_t>(kind), entries, text, counts);
}

// The delivery task of a report: Pending, created now, due at deliverAt.
void schedule_delivery(v1::store::WriteBatch& batch, uint16_t kind, uint64_t id, int64_t deliver_at) {
  v1::registry::schema::Task task;
  v1::registry::schema::TaskStatus status;
  status.variant = v1::registry::schema::TaskStatus::kPending;
  status.pending.createdAt = v1::registry::engine::now_seconds();
  status.pending.due = deliver_at;
  if (kind == kDmarcKind) {
    task.variant = v1::registry::schema::Task::kDmarcReport;
    task.dmarcReport.reportId = id;
    task.dmarcReport.status = status;
  } else {
    task.variant = v1::registry::schema::Task::kTlsReport;
    task.tlsReport.reportId = id;
    task.tlsReport.status = status;
  }
  batch.schedule_task(v1::store::TaskId::explicit_id(id),
                      std::make_unique<v1::store::registry::RegistryTask>(std::move(task)),
                      v1::store::TaskDocument::as_is());
}

template <class T>
const T& record_of(const v1::registry::Object& object) {
  return *static_cast<const T*>(object.record());
}

}  // namespace

std::vector<uint8_t> domain_index_value(uint16_t kind, uint64_t id) {
  std::vector<uint8_t> out{static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind)};
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<uint8_t>(id >> (8 * i)));
  out.insert(out.end(), 4, 0x00);
  return out;
}

Outcome copy_dmarc_internal_report(v1::store::WriteBatch& batch, const prefetch::Prefetched& values,
                                   const platform::json::Json& json, uint64_t id) {
  auto object = v1::registry::json::deserialize_object(ObjectType(kDmarcKind), json);
  if (!object) return std::optional<std::string>("invalid v1 DMARC report: " + object.error().text());
  const auto& report = record_of<DmarcInternalReport>(*object);
  auto rows = v1::smtp::reporting::dmarc_report_rows(report);
  if (!rows) return std::optional<std::string>(kRowTooLong);
  auto earlier = prefetch::registry_object(values, record_class(kDmarcKind, id));
  if (!earlier) return std::unexpected(std::move(earlier.error()));

  if (*earlier) {
    const auto& old = record_of<DmarcInternalReport>(**earlier);
    clear_earlier(batch, kDmarcKind, id,
                  domain_index(kDmarcKind, old.domain, old.policyIdentifier, old.report.dateRangeEnd), old.deliverAt);
  }
  batch.clear_indexed_entries(id, static_cast<uint8_t>(kDmarcKind));
  push_rows(batch, kDmarcKind, id, *rows);
  std::vector<uint8_t> value = object->encode();
  batch.set(domain_index(kDmarcKind, report.domain, report.policyIdentifier, report.report.dateRangeEnd),
            domain_index_value(kDmarcKind, id));
  schedule_delivery(batch, kDmarcKind, id, report.deliverAt);
  batch.set(record_class(kDmarcKind, id), std::move(value));
  return std::optional<std::string>();
}

Outcome import_tls_report(v1::store::WriteBatch& batch, const prefetch::Prefetched& values,
                          const platform::json::Json& json, uint64_t id, std::vector<model::ReportItem>& items) {
  auto object = v1::registry::json::deserialize_object(ObjectType(kTlsKind), json);
  if (!object) return std::optional<std::string>("invalid v1 TLS report: " + object.error().text());
  TlsInternalReport report = record_of<TlsInternalReport>(*object);

  std::vector<uint64_t> identifiers = report.policyIdentifiers;
  const std::size_t policies = report.report.policies.size();
  if (policies > 0 && !identifiers.empty() && identifiers.size() != policies) {
    model::ReportItem item;
    item.message = kIdentifierMismatch;
    item.object = model::ReportObject::named("tlsReport", id);
    item.category = model::ReportCategory::Changed;
    item.severity = model::Severity::Warning;
    items.push_back(std::move(item));
    identifiers.clear();
  } else {
    std::ranges::sort(identifiers);
  }
  auto rows = v1::smtp::reporting::tls_report_rows(report, identifiers);
  if (!rows) return std::optional<std::string>(kRowTooLong);
  auto earlier = prefetch::registry_object(values, record_class(kTlsKind, id));
  if (!earlier) return std::unexpected(std::move(earlier.error()));

  if (*earlier) {
    const auto& old = record_of<TlsInternalReport>(**earlier);
    clear_earlier(batch, kTlsKind, id, domain_index(kTlsKind, old.domain, std::nullopt, old.report.dateRangeEnd),
                  old.deliverAt);
  }
  batch.clear_indexed_entries(id, static_cast<uint8_t>(kTlsKind));
  push_rows(batch, kTlsKind, id, *rows);
  report.report.policies.clear();
  report.policyIdentifiers.clear();
  std::vector<uint8_t> value = v1::registry::Object::from(report).encode();
  batch.set(domain_index(kTlsKind, report.domain, std::nullopt, report.report.dateRangeEnd),
            domain_index_value(kTlsKind, id));
  schedule_delivery(batch, kTlsKind, id, report.deliverAt);
  batch.set(record_class(kTlsKind, id), std::move(value));
  return std::optional<std::string>();
}

model::Result<bool> delete_report(v1::store::WriteBatch& batch, const prefetch::Prefetched& values, uint16_t kind,
                                  uint64_t id) {
  auto stored = prefetch::registry_object(values, record_class(kind, id));
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!*stored) return false;
  const v1::registry::Object& object = **stored;
  v1::registry::IndexKeySet entries;
  object.index_keys(entries);
  std::optional<v1::store::ValueClass> domain_entry;
  int64_t deliver_at = 0;
  if (kind == kDmarcKind) {
    const auto& old = record_of<DmarcInternalReport>(object);
    domain_entry = domain_index(kind, old.domain, old.policyIdentifier, old.report.dateRangeEnd);
    deliver_at = old.deliverAt;
  } else {
    const auto& old = record_of<TlsInternalReport>(object);
    domain_entry = domain_index(kind, old.domain, std::nullopt, old.report.dateRangeEnd);
    deliver_at = old.deliverAt;
  }
  batch.clear(record_class(kind, id));
  v1::store::registry::write_index_entries(batch, kind, id, entries, false);
  // The domain index entry is not one of the record's own index entries;
  // it goes with the report, or it would keep pointing at nothing.
  batch.clear(std::move(*domain_entry));
  batch.clear(task_record(id));
  batch.clear(task_due(kind, id, static_cast<uint64_t>(deliver_at)));
  batch.clear(task_due(kind, id, std::numeric_limits<uint64_t>::max()));
  batch.clear_indexed_entries(id, static_cast<uint8_t>(kind));
  return true;
}

}  // namespace target_v1::global::reports
