// Server-global data: what belongs to no account and is copied apart from the
// accounts (the outbound queue, the internal DMARC and TLS reports, the task
// queue, the spam classifier's model and training data, telemetry). A source
// reads it one group at a time in pages (model::Source::global_data), the
// global data copy hands the records to the target (model::Target::write_global)
// and removes what vanished from the source (model::Target::delete_global);
// the spam model goes through model::Target::write_spam_model.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/blob.h"
#include "model/report_item.h"
#include "platform/json/json.h"

namespace model {

// The groups of global data, in their stored numbering. The name is the one
// of cursor names and messages: "queue", "reports", "tasks", "spam_model",
// "telemetry".
enum class GlobalGroup : uint8_t { Queue = 0, Reports = 1, Tasks = 2, SpamModel = 3, Telemetry = 4 };
inline constexpr std::size_t GLOBAL_GROUP_COUNT = 5;

std::string_view global_group_name(GlobalGroup group);

// --- Queued messages -------------------------------------------------------------
//
// A message of the version 0.16 outbound queue, field for field as its archive
// holds it. The numeric fields are named by their offset in the archived
// record; what they stand for is the writer's business.

// An IPv4 address keeps its four bytes, an IPv6 address its sixteen, both
// in network order.
using IpAddress = std::variant<std::array<uint8_t, 4>, std::array<uint8_t, 16>>;

// A server response, the payload of a completed delivery and of an
// unexpected-response error; fields by offset from the start of the record.
struct ServerResponse {
  std::string text_0;
  uint16_t short_8 = 0;
  uint16_t short_10 = 0;
  uint8_t byte_12 = 0;
  std::string text_16;
  friend bool operator==(const ServerResponse&, const ServerResponse&) = default;
};

enum class DeliveryErrorKind : uint8_t {
  DnsError = 0,
  UnexpectedResponse = 1,
  ConnectionError = 2,
  TlsError = 3,
  DaneError = 4,
  MtaStsError = 5,
  RateLimited = 6,
  ConcurrencyLimited = 7,
  Io = 8,
};

// "dnsError", "unexpectedResponse", ..., "io".
std::string_view delivery_error_kind_name(DeliveryErrorKind kind);

struct DeliveryError {
  std::string text;
  DeliveryErrorKind kind = DeliveryErrorKind::RateLimited;
  // UnexpectedResponse: the response; RateLimited, ConcurrencyLimited:
  // nothing; every other kind: one text.
  std::variant<std::monostate, std::string, ServerResponse> payload;
  friend bool operator==(const DeliveryError&, const DeliveryError&) = default;
};

// The variant index is the stored status tag: 0 Scheduled, 1 Completed,
// 2 TemporaryFailure, 3 PermanentFailure.
struct RecipientStatus {
  struct Scheduled {
    friend bool operator==(const Scheduled&, const Scheduled&) = default;
  };
  struct Completed {
    ServerResponse response;
    friend bool operator==(const Completed&, const Completed&) = default;
  };
  struct TemporaryFailure {
    DeliveryError error;
    friend bool operator==(const TemporaryFailure&, const TemporaryFailure&) = default;
  };
  struct PermanentFailure {
    DeliveryError error;
    friend bool operator==(const PermanentFailure&, const PermanentFailure&) = default;
  };
  std::variant<Scheduled, Completed, TemporaryFailure, PermanentFailure> value;
  uint8_t tag() const { return static_cast<uint8_t>(value.index()); }
  friend bool operator==(const RecipientStatus&, const RecipientStatus&) = default;
};

struct QueuedRecipient {
  std::string address;
  uint64_t number_8 = 0;
  uint32_t count_16 = 0;
  uint64_t number_24 = 0;
  uint32_t count_32 = 0;
  bool flag_40 = false;
  uint32_t count_44 = 0;
  uint64_t number_48 = 0;
  uint64_t number_56 = 0;
  RecipientStatus status;
  // The ORCPT address given for the recipient.
  std::optional<std::string> orcpt;
  friend bool operator==(const QueuedRecipient&, const QueuedRecipient&) = default;
};

// Kinds 0 and 1 hold two numbers (the big-endian words of the first sixteen
// key bytes) and no bytes; kind 2 holds the key bytes as stored.
struct QuotaKey {
  uint8_t kind = 0;
  std::array<uint64_t, 2> numbers{};
  std::vector<uint8_t> bytes;
  friend bool operator==(const QuotaKey&, const QuotaKey&) = default;
};

struct QueuedMessage {
  uint64_t id = 0;
  uint64_t number_0 = 0;
  BlobHash blob_hash{};
  // The envelope return path.
  std::string return_path;
  std::vector<QueuedRecipient> recipients;
  IpAddress received_from_ip = std::array<uint8_t, 4>{};
  uint16_t short_74 = 0;
  uint64_t number_80 = 0;
  std::optional<std::string> env_id;
  uint16_t short_100 = 0;
  uint64_t number_104 = 0;
  std::vector<QuotaKey> quota_keys;
  friend bool operator==(const QueuedMessage&, const QueuedMessage&) = default;
};

// --- Reports, tasks, telemetry -------------------------------------------------

// A pending internal report in its registry JSON form.
struct ReportRecord {
  static constexpr uint8_t DMARC = 0;
  static constexpr uint8_t TLS = 1;
  platform::json::Json json;
  uint64_t id = 0;
  uint8_t kind = DMARC;
  friend bool operator==(const ReportRecord&, const ReportRecord&) = default;
};

// A task-queue entry in its registry JSON form.
struct TaskRecord {
  platform::json::Json json;
  uint64_t id = 0;
  friend bool operator==(const TaskRecord&, const TaskRecord&) = default;
};

// A stored span or metric in its JSON form.
struct TelemetryRecord {
  static constexpr uint8_t SPAN = 0;
  static constexpr uint8_t METRIC = 1;
  platform::json::Json json;
  uint64_t id = 0;
  uint8_t kind = SPAN;
  friend bool operator==(const TelemetryRecord&, const TelemetryRecord&) = default;
};

// --- Spam model --------------------------------------------------------------------
//
// The spam classifier's two blobs, decoded. Every number and element is kept
// bit for bit (floating-point values as their IEEE 754 bit patterns), so two
// values are equal exactly when every field is bit-identical and a value
// read back from a target compares equal to the one written.

enum class SpamKind : uint8_t { Classifier = 0, Trainer = 1 };

// "spamClassifier" / "spamTrainer".
std::string_view spam_kind_object_name(SpamKind kind);
// "TARNWICK_SPAM_CLASSIFIER_MODEL.lz4" / "TARNWICK_SPAM_TRAIN_DATA.lz4".
std::string_view spam_kind_blob_key(SpamKind kind);

// A list of 4-byte weights, a 32-bit number (widened) and a 64-bit number.
struct SpamFtrlFh {
  std::vector<uint32_t> weights;
  uint64_t number_32 = 0;
  uint64_t number_64 = 0;
  friend bool operator==(const SpamFtrlFh&, const SpamFtrlFh&) = default;
};

// Two lists of 4-byte weights, a 32-bit floating-point number and a 64-bit
// number.
struct SpamFtrlCcfh {
  std::vector<uint32_t> weights;
  std::vector<uint32_t> indicator_weights;
  uint32_t float_32 = 0;
  uint64_t number_64 = 0;
  friend bool operator==(const SpamFtrlCcfh&, const SpamFtrlCcfh&) = default;
};

struct SpamDisabled {
  friend bool operator==(const SpamDisabled&, const SpamDisabled&) = default;
};

struct SpamClassifierModel {
  // The index is the stored variant byte.
  std::variant<SpamFtrlFh, SpamFtrlCcfh, SpamDisabled> value;
  friend bool operator==(const SpamClassifierModel&, const SpamClassifierModel&) = default;
};

// A pair of the optimiser's tables: a 32-bit and a 64-bit floating-point
// number.
struct SpamWeightPair {
  uint32_t float_32 = 0;
  uint64_t float_64 = 0;
  friend bool operator==(const SpamWeightPair&, const SpamWeightPair&) = default;
};

// One optimiser state of the training data: 32 bytes of scalar fields as
// stored (little-endian), a table of pairs, a 32-bit number (widened) and a
// 64-bit floating-point number. In the version 0.16 variant record:
//   variant 0 (56 bytes):  head = bytes 0-31, pairs at 32, 32-bit at 40,
//                          64-bit at 48
//   variant 1 (112 bytes): first state  head = bytes 0-31, pairs at 32,
//                          32-bit at 40, 64-bit at 48;
//                          second state head = bytes 56-87, pairs at 88,
//                          32-bit at 96, 64-bit at 104
struct SpamOptimizerState {
  std::array<uint8_t, 32> head{};
  std::vector<SpamWeightPair> pairs;
  uint64_t number_32 = 0;
  uint64_t float_64 = 0;
  friend bool operator==(const SpamOptimizerState&, const SpamOptimizerState&) = default;
};

using SpamSample = std::array<uint8_t, 36>;

struct SpamTrainingData {
  // One state for variant 0, two for variant 1.
  std::vector<SpamOptimizerState> states;
  std::vector<SpamSample> first_samples;
  std::vector<SpamSample> second_samples;
  // The root's three 64-bit numbers, in stored order.
  std::array<uint64_t, 3> numbers{};
  uint8_t variant() const { return states.size() == 2 ? 1 : 0; }
  friend bool operator==(const SpamTrainingData&, const SpamTrainingData&) = default;
};

// One decoded spam model blob.
struct SpamModel {
  std::variant<SpamClassifierModel, SpamTrainingData> value;
  SpamKind kind() const { return value.index() == 0 ? SpamKind::Classifier : SpamKind::Trainer; }
  friend bool operator==(const SpamModel&, const SpamModel&) = default;
};

// One entry of the spam model copy's plan: store a value, or make sure the
// kind's key does not exist.
struct SpamModelUpdate {
  struct Write {
    SpamModel model;
    friend bool operator==(const Write&, const Write&) = default;
  };
  struct Absent {
    SpamKind kind = SpamKind::Classifier;
    friend bool operator==(const Absent&, const Absent&) = default;
  };
  std::variant<Write, Absent> value;
  SpamKind kind() const;
  friend bool operator==(const SpamModelUpdate&, const SpamModelUpdate&) = default;
};

// --- Pages and records ---------------------------------------------------------------

// The records of one group; the variant index is the group's number.
using GlobalRecords = std::variant<std::vector<QueuedMessage>, std::vector<ReportRecord>, std::vector<TaskRecord>,
                                   std::vector<SpamModel>, std::vector<TelemetryRecord>>;

GlobalGroup group_of(const GlobalRecords& records);
std::size_t record_count(const GlobalRecords& records);
// An empty list of the group's records.
GlobalRecords empty_records(GlobalGroup group);

using GlobalCursorBytes = std::vector<uint8_t>;

// One page of one group, as model::Source::global_data answers it.
struct GlobalPage {
  GlobalRecords records;
  // One item per stored record that could not be read; the record is left
  // out of `records`.
  std::vector<ReportItem> items;
  // Present while the group has more pages: the cursor to ask with.
  std::optional<GlobalCursorBytes> next;
  // The checkpoint, only on the page that finishes the reports or the
  // telemetry: a later read given it continues after what was read.
  std::optional<GlobalCursorBytes> resume;

  GlobalGroup group() const { return group_of(records); }
  friend bool operator==(const GlobalPage&, const GlobalPage&) = default;
};

// The identity of one copied record in the state database.
struct GlobalRecordKey {
  enum class Kind : uint8_t { QueuedMessage = 0, DmarcReport = 1, TlsReport = 2, Task = 3 };
  Kind kind = Kind::QueuedMessage;
  uint64_t id = 0;

  friend bool operator==(const GlobalRecordKey&, const GlobalRecordKey&) = default;
};

}  // namespace model
