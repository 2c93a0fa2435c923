#include "model/global.h"

namespace model {

std::string_view global_group_name(GlobalGroup group) {
  switch (group) {
    case GlobalGroup::Queue: return "queue";
    case GlobalGroup::Reports: return "reports";
    case GlobalGroup::Tasks: return "tasks";
    case GlobalGroup::SpamModel: return "spam_model";
    case GlobalGroup::Telemetry: return "telemetry";
  }
  return "queue";
}

std::string_view delivery_error_kind_name(DeliveryErrorKind kind) {
  switch (kind) {
    case DeliveryErrorKind::DnsError: return "dnsError";
    case DeliveryErrorKind::UnexpectedResponse: return "unexpectedResponse";
    case DeliveryErrorKind::ConnectionError: return "connectionError";
    case DeliveryErrorKind::TlsError: return "tlsError";
    case DeliveryErrorKind::DaneError: return "daneError";
    case DeliveryErrorKind::MtaStsError: return "mtaStsError";
    case DeliveryErrorKind::RateLimited: return "rateLimited";
    case DeliveryErrorKind::ConcurrencyLimited: return "concurrencyLimited";
    case DeliveryErrorKind::Io: return "io";
  }
  return "io";
}

std::string_view spam_kind_object_name(SpamKind kind) {
  return kind == SpamKind::Classifier ? "spamClassifier" : "spamTrainer";
}

std::string_view spam_kind_blob_key(SpamKind kind) {
  return kind == SpamKind::Classifier ? "TARNWICK_SPAM_CLASSIFIER_MODEL.lz4" : "TARNWICK_SPAM_TRAIN_DATA.lz4";
}

SpamKind SpamModelUpdate::kind() const {
  if (const auto* write = std::get_if<Write>(&value)) return write->model.kind();
  return std::get<Absent>(value).kind;
}

GlobalGroup group_of(const GlobalRecords& records) { return static_cast<GlobalGroup>(records.index()); }

std::size_t record_count(const GlobalRecords& records) {
  return std::visit([](const auto& list) { return list.size(); }, records);
}

GlobalRecords empty_records(GlobalGroup group) {
  switch (group) {
    case GlobalGroup::Queue: return std::vector<QueuedMessage>{};
    case GlobalGroup::Reports: return std::vector<ReportRecord>{};
    case GlobalGroup::Tasks: return std::vector<TaskRecord>{};
    case GlobalGroup::SpamModel: return std::vector<SpamModel>{};
    case GlobalGroup::Telemetry: return std::vector<TelemetryRecord>{};
  }
  return std::vector<QueuedMessage>{};
}

}  // namespace model
