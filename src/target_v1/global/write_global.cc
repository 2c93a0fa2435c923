#include "target_v1/global/write_global.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "target_v1/global/batch.h"
#include "target_v1/global/global.h"
#include "target_v1/global/global_records.h"
#include "target_v1/global/queue.h"
#include "target_v1/global/reports.h"
#include "target_v1/prefetch.h"
#include "v1/store/registry/record.h"
#include "v1/store/registry/registry_task.h"

namespace target_v1::global {
namespace {

namespace q = v1::smtp::queue;

q::Response to_v1_response(const model::ServerResponse& r) {
  return q::Response{r.text_0, r.short_8,
                     {static_cast<uint8_t>(r.short_10), static_cast<uint8_t>(r.short_10 >> 8), r.byte_12}, r.text_16};
}

q::DeliveryError to_v1_error(const model::DeliveryError& e) {
  q::DeliveryError out;
  out.context = e.text;
  out.kind = static_cast<q::DeliveryError::Kind>(e.kind);
  if (const auto* text = std::get_if<std::string>(&e.payload)) out.payload = *text;
  if (const auto* response = std::get_if<model::ServerResponse>(&e.payload)) out.payload = to_v1_response(*response);
  return out;
}

q::QuotaEntry to_v1_quota(const model::QuotaKey& key) {
  q::QuotaEntry out;
  if (key.kind == 2) {
    out.kind = q::QuotaEntry::Kind::Bytes;
    out.bytes = key.bytes;
    return out;
  }
  out.kind = key.kind == 0 ? q::QuotaEntry::Kind::Size : q::QuotaEntry::Kind::Count;
  // The 16 key bytes, big-endian words, become the little-endian 128-bit key.
  for (int word = 0; word < 2; ++word)
    for (int i = 0; i < 8; ++i)
      out.key[static_cast<std::size_t>(15 - (word * 8 + (7 - i)))] = static_cast<uint8_t>(key.numbers[static_cast<std::size_t>(word)] >> (8 * i));
  return out;
}

v1::spam_filter::ClassifierModel to_v1_classifier(const model::SpamClassifierModel& m) {
  using Kind = v1::spam_filter::ClassifierModel::Kind;
  v1::spam_filter::ClassifierModel out;
  if (const auto* fh = std::get_if<model::SpamFtrlFh>(&m.value)) {
    out = {Kind::FtrlFh, fh->weights, {}, static_cast<uint32_t>(fh->number_32), fh->number_64};
  } else if (const auto* ccfh = std::get_if<model::SpamFtrlCcfh>(&m.value)) {
    out = {Kind::FtrlCcfh, ccfh->weights, ccfh->indicator_weights, ccfh->float_32, ccfh->number_64};
  }
  return out;
}

v1::spam_filter::TrainingState to_v1_training(const model::SpamTrainingData& d) {
  v1::spam_filter::TrainingState out;
  out.tag = d.variant();
  for (const auto& s : d.states) {
    v1::spam_filter::OptimizerState o;
    o.scalars = s.head;
    for (const auto& p : s.pairs) o.entries.emplace_back(p.float_32, p.float_64);
    o.value32 = static_cast<uint32_t>(s.number_32);
    o.value64 = s.float_64;
    out.optimizers.push_back(std::move(o));
  }
  out.first = d.first_samples;
  out.second = d.second_samples;
  out.value64 = d.numbers[0];
  platform::codec::store_fixed_le(out.scalars.data(), d.numbers[1]);
  platform::codec::store_fixed_le(out.scalars.data() + 8, d.numbers[2]);
  return out;
}

model::Result<std::vector<model::ReportItem>> write_reports(const v1::store::Store& store,
                                                            std::optional<uint64_t> byte_limit,
                                                            const std::vector<model::ReportRecord>& records) {
  std::vector<model::ReportItem> issues;
  writer::ObjectWriteBatch batch = new_batch(byte_limit);
  const auto kind_of = [](const model::ReportRecord& r) {
    return r.kind == model::ReportRecord::DMARC ? reports::kDmarcKind : reports::kTlsKind;
  };
  std::map<std::pair<uint16_t, uint64_t>, std::size_t> last;
  for (std::size_t i = 0; i < records.size(); ++i) last[{kind_of(records[i]), records[i].id}] = i;
  std::vector<std::size_t> kept;
  std::vector<prefetch::PrefetchKey> keys;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (last[{kind_of(records[i]), records[i].id}] != i) continue;
    kept.push_back(i);
    keys.push_back(prefetch::registry_object_key(v1::registry::ObjectType(kind_of(records[i])), records[i].id));
  }
  if (kept.empty()) return issues;
  auto values = prefetch::prefetch(store, std::move(keys));
  if (!values) return std::unexpected(std::move(values.error()));
  for (std::size_t i : kept) {
    const model::ReportRecord& record = records[i];
    const uint16_t kind = kind_of(record);
    auto outcome = kind == reports::kDmarcKind
                       ? reports::copy_dmarc_internal_report(batch.batch, *values, record.json, record.id)
                       : reports::import_tls_report(batch.batch, *values, record.json, record.id, issues);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if (!*outcome) {
      account_record(batch, json_size(record.json));
      continue;
    }
    auto removed = reports::delete_report(batch.batch, *values, kind, record.id);
    if (!removed) return std::unexpected(std::move(removed.error()));
    if (*removed) account_record(batch, json_size(record.json));
    issues.push_back(record_issue(std::move(**outcome), kind == reports::kDmarcKind ? "dmarcReport" : "tlsReport",
                                  record.id));
  }
  if (auto done = writer::commit(store, batch); !done) return std::unexpected(std::move(done.error()));
  return issues;
}

v1::store::ValueClass task_class(v1::store::TaskQueueClass::Form form, uint64_t id, uint8_t kind, uint64_t due) {
  return v1::store::TaskQueueClass{form, v1::store::TaskId::explicit_id(id), kind, due};
}

}  // namespace

q::QueuedMessage to_v1_message(const model::QueuedMessage& m) {
  q::QueuedMessage out;
  out.created = m.number_0;
  out.blob_hash = m.blob_hash;
  out.return_path = m.return_path;
  for (const auto& r : m.recipients) {
    q::QueuedRecipient v;
    v.address = r.address;
    v.retry_due = r.number_8;
    v.retry_count = r.count_16;
    v.notify_due = r.number_24;
    v.notify_count = r.count_32;
    v.expires = r.flag_40 ? q::QueueExpiry{true, r.count_44} : q::QueueExpiry{false, r.number_48};
    v.queue_name = kCopiedQueueName;
    v.status.kind = static_cast<q::RecipientStatus::Kind>(r.status.tag());
    if (const auto* done = std::get_if<model::RecipientStatus::Completed>(&r.status.value))
      v.status.response = to_v1_response(done->response);
    if (const auto* temp = std::get_if<model::RecipientStatus::TemporaryFailure>(&r.status.value))
      v.status.error = to_v1_error(temp->error);
    if (const auto* perm = std::get_if<model::RecipientStatus::PermanentFailure>(&r.status.value))
      v.status.error = to_v1_error(perm->error);
    v.flags = r.number_56;
    v.orcpt = r.orcpt;
    out.recipients.push_back(std::move(v));
  }
  if (const auto* v4 = std::get_if<std::array<uint8_t, 4>>(&m.received_from_ip)) {
    std::ranges::copy(*v4, out.received_from_ip.bytes.begin());
  } else {
    out.received_from_ip.v6 = true;
    out.received_from_ip.bytes = std::get<std::array<uint8_t, 16>>(m.received_from_ip);
  }
  out.received_via_port = m.short_74;
  out.flags = m.number_80;
  out.env_id = m.env_id;
  out.priority = static_cast<int16_t>(m.short_100);
  out.size = m.number_104;
  for (const auto& key : m.quota_keys) out.quota_entries.push_back(to_v1_quota(key));
  return out;
}

std::vector<spam::SpamBlobUpdate> spam_plan(const std::vector<model::SpamModelUpdate>& plan) {
  std::vector<spam::SpamBlobUpdate> out;
  for (const auto& update : plan) {
    spam::SpamBlobUpdate u;
    u.classifier = update.kind() == model::SpamKind::Classifier;
    if (const auto* write = std::get_if<model::SpamModelUpdate::Write>(&update.value)) {
      if (const auto* c = std::get_if<model::SpamClassifierModel>(&write->model.value)) {
        u.value = to_v1_classifier(*c);
      } else {
        u.value = to_v1_training(std::get<model::SpamTrainingData>(write->model.value));
      }
    }
    out.push_back(std::move(u));
  }
  return out;
}

model::Result<std::vector<model::ReportItem>> write_global(const v1::store::Store& store,
                                                           const v1::common::Server* server,
                                                           std::optional<uint64_t> byte_limit,
                                                           const model::GlobalRecords& records) {
  switch (model::group_of(records)) {
    case model::GlobalGroup::Queue: {
      std::vector<queue::QueuedRecord> messages;
      for (const auto& m : std::get<0>(records)) messages.push_back({m.id, to_v1_message(m)});
      return queue::write_queued_messages(store, server, byte_limit, std::move(messages));
    }
    case model::GlobalGroup::Reports:
      return write_reports(store, byte_limit, std::get<1>(records));
    case model::GlobalGroup::Tasks: {
      std::vector<TaskRecord> tasks;
      for (const auto& t : std::get<2>(records)) tasks.push_back({t.json, t.id});
      return write_tasks(store, byte_limit, tasks);
    }
    case model::GlobalGroup::SpamModel: {
      std::vector<bool> classifier;
      for (const auto& m : std::get<3>(records)) classifier.push_back(m.kind() == model::SpamKind::Classifier);
      return spam_model_issues(classifier);
    }
    case model::GlobalGroup::Telemetry:
      if (std::get<4>(records).empty()) return std::vector<model::ReportItem>();
      return std::unexpected(model::Error::not_yet_available("writing v1 telemetry", "target"));
  }
  return std::vector<model::ReportItem>();
}

model::Result<std::vector<model::ReportItem>> delete_global(const v1::store::Store& store,
                                                            std::optional<uint64_t> byte_limit,
                                                            const std::vector<model::GlobalRecordKey>& keys) {
  using Kind = model::GlobalRecordKey::Kind;
  std::vector<prefetch::PrefetchKey> wanted;
  for (const auto& key : keys) {
    switch (key.kind) {
      case Kind::QueuedMessage:
        wanted.push_back(prefetch::queued_message_key(key.id));
        break;
      case Kind::DmarcReport:
        wanted.push_back(prefetch::registry_object_key(v1::registry::ObjectType(reports::kDmarcKind), key.id));
        break;
      case Kind::TlsReport:
        wanted.push_back(prefetch::registry_object_key(v1::registry::ObjectType(reports::kTlsKind), key.id));
        break;
      case Kind::Task:
        wanted.push_back(prefetch::key_of(task_class(v1::store::TaskQueueClass::Form::Task, key.id, 0, 0)));
        break;
    }
  }
  if (wanted.empty()) return std::vector<model::ReportItem>();
  auto values = prefetch::prefetch(store, std::move(wanted));
  if (!values) return std::unexpected(std::move(values.error()));
  writer::ObjectWriteBatch batch = new_batch(byte_limit);
  for (const auto& key : keys) {
    switch (key.kind) {
      case Kind::QueuedMessage: {
        auto stored = prefetch::queued_message(*values, key.id);
        if (!stored) return std::unexpected(std::move(stored.error()));
        if (!*stored) continue;
        queue::remove_stored_message(batch.batch, key.id, **stored);
        batch.batch.clear(v1::store::QueueClass(v1::store::QueueMessage{key.id}));
        break;
      }
      case Kind::DmarcReport:
      case Kind::TlsReport: {
        auto removed = reports::delete_report(batch.batch, *values,
                                              key.kind == Kind::DmarcReport ? reports::kDmarcKind : reports::kTlsKind,
                                              key.id);
        if (!removed) return std::unexpected(std::move(removed.error()));
        if (!*removed) continue;
        break;
      }
      case Kind::Task: {
        const auto k = prefetch::key_of(task_class(v1::store::TaskQueueClass::Form::Task, key.id, 0, 0));
        const v1::store::Bytes* value = values->find(k.subspace, k.key);
        if (value == nullptr) continue;
        auto task = v1::store::registry::decode_task(*value);
        if (!task) return std::unexpected(adapter_v1::from_v1_store(std::move(task.error())));
        const v1::store::registry::RegistryTask stored(*static_cast<const v1::registry::schema::Task*>(task->record()));
        batch.batch.clear(task_class(v1::store::TaskQueueClass::Form::Due, key.id, stored.kind(),
                                     v1::store::task_due_time(stored.schedule())));
        batch.batch.clear(task_class(v1::store::TaskQueueClass::Form::Task, key.id, 0, 0));
        break;
      }
    }
    account_record(batch, 0);
  }
  if (auto done = writer::commit(store, batch); !done) return std::unexpected(std::move(done.error()));
  return std::vector<model::ReportItem>();
}

}  // namespace target_v1::global
