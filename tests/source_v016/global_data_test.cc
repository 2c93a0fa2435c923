// The global data of a version 0.16 store: the decoding of queued messages,
// spam model blobs, tasks, spans and metrics, and their pages.
#include "source_v016/global_data.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "archive_builder.h"
#include "model/global_cursor.h"
#include "source_v016/global_queue.h"
#include "source_v016/global_spam.h"
#include "source_v016/global_telemetry.h"
#include "support/hex.h"
#include "v016/registry/object.h"
#include "v016/registry/schema.h"
#include "v016/store/archive.h"
#include "v016/store/ephemeral_store.h"
#include "v016/trc/event_type.h"
#include "v016/trc/key.h"
#include "v016/trc/metric.h"

namespace source_v016 {
namespace {

namespace schema = v016::registry::schema;
using platform::json::Json;
using support::hex;
using testing::ArchiveBuilder;
using testing::ListRef;
using testing::Rec;
using v016::store::Bytes;
using v016::store::EphemeralStore;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::WriteBatch;

// The stored value of a payload: with a verified check value (0xA0) or
// without any (0x80).
Bytes stored_value(const std::vector<uint8_t>& payload, bool trusted) {
  if (trusted) return v016::store::Archive::pack(payload, 0xA0);
  Bytes out = payload;
  out.push_back(0x80);
  return out;
}

Bytes id_key(uint64_t id, std::size_t zeros = 0) {
  Bytes out(zeros, 0);
  for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(id >> s));
  return out;
}

bool has_text(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// --- Queued messages ---------------------------------------------------------

struct MessageLayout {
  uint8_t status_tag = 1;  // of the first recipient
  uint8_t quota_kind = 0;
  std::string quota_bytes = std::string("\x00\x00\x00\x00\x00\x00\x00\x07\x00\x00\x00\x00\x00\x00\x01\x00", 16);
};

// A message of three recipients (completed; temporarily failed with an
// unexpected response; permanently failed, rate limited) and two quota keys
// (the given one and a kind 2 key "ab"), laid out in claim order.
std::vector<uint8_t> message_payload(const MessageLayout& m = {}) {
  ArchiveBuilder b;
  const ListRef return_path = b.byte_list("sender@example.org");
  const ListRef recipients = b.list(3, 128, 8, [&](std::size_t i) -> testing::Filler {
    const ListRef address = b.byte_list(i == 0 ? "a@example.net" : i == 1 ? "b@example.net" : "c@example.net");
    ListRef t1, t2, t3;
    if (i == 0) {
      t1 = b.byte_list("mx.example.net");
      t2 = b.byte_list("250 queued");
    } else if (i == 1) {
      t1 = b.byte_list("try later");
      t2 = b.byte_list("mx2.example.net");
      t3 = b.byte_list("451 busy");
    } else {
      t1 = b.byte_list("limited");
    }
    const ListRef orcpt = i == 0 ? b.byte_list("rfc822;a@example.net") : ListRef{};
    return [=](Rec& r) {
      r.list(0, address);
      r.u64(8, 100 + i);
      r.u32(16, 2);
      r.u64(24, 200 + i);
      r.u32(32, 3);
      r.u8(40, i == 0 ? 1 : 0);
      r.u32(44, 4);
      r.u64(48, 300 + i);
      r.u64(56, 400 + i);
      if (i == 0) {
        r.u8(64, m.status_tag);
        r.list(68, t1);
        r.u16(76, 250);
        r.u16(78, 2);
        r.u8(80, 1);
        r.list(84, t2);
        r.u8(112, 1);
        r.list(116, orcpt);
      } else if (i == 1) {
        r.u8(64, 2);
        r.list(68, t1);
        r.u8(76, 1);  // unexpected response, its response at 80
        r.list(80, t2);
        r.u16(88, 451);
        r.u16(90, 4);
        r.u8(92, 7);
        r.list(96, t3);
      } else {
        r.u8(64, 3);
        r.list(68, t1);
        r.u8(76, 6);
      }
    };
  });
  const ListRef env_id = b.byte_list("envelope-1");
  const ListRef keys = b.list(2, 24, 8, [&](std::size_t i) -> testing::Filler {
    const ListRef bytes = b.byte_list(i == 0 ? m.quota_bytes : std::string("ab"));
    return [=](Rec& r) {
      r.u8(0, i == 0 ? m.quota_kind : 2);
      r.list(4, bytes);
    };
  });
  Rec root = b.root(120, 8);
  root.u64(0, 11);
  for (std::size_t i = 0; i < 32; ++i) root.u8(8 + i, static_cast<uint8_t>(i));
  root.list(40, return_path);
  root.list(48, recipients);
  root.u8(56, 0);
  for (uint8_t i = 0; i < 4; ++i) root.u8(57 + i, static_cast<uint8_t>(192 + i));
  root.u16(74, 25);
  root.u64(80, 12);
  root.u8(88, 1);
  root.list(92, env_id);
  root.u16(100, 0xFFFE);
  root.u64(104, 13);
  root.list(112, keys);
  b.append(root);
  return b.bytes;
}

model::QueuedMessage expected_message() {
  model::QueuedMessage m;
  m.id = 9;
  m.number_0 = 11;
  for (std::size_t i = 0; i < 32; ++i) m.blob_hash[i] = static_cast<uint8_t>(i);
  m.return_path = "sender@example.org";
  for (uint64_t i = 0; i < 3; ++i) {
    model::QueuedRecipient r;
    r.address = i == 0 ? "a@example.net" : i == 1 ? "b@example.net" : "c@example.net";
    r.number_8 = 100 + i;
    r.count_16 = 2;
    r.number_24 = 200 + i;
    r.count_32 = 3;
    r.flag_40 = i == 0;
    r.count_44 = 4;
    r.number_48 = 300 + i;
    r.number_56 = 400 + i;
    m.recipients.push_back(r);
  }
  m.recipients[0].status = {model::RecipientStatus::Completed{{"mx.example.net", 250, 2, 1, "250 queued"}}};
  m.recipients[0].orcpt = "rfc822;a@example.net";
  m.recipients[1].status = {model::RecipientStatus::TemporaryFailure{
      {"try later", model::DeliveryErrorKind::UnexpectedResponse, model::ServerResponse{"mx2.example.net", 451, 4, 7, "451 busy"}}}};
  m.recipients[2].status = {
      model::RecipientStatus::PermanentFailure{{"limited", model::DeliveryErrorKind::RateLimited, std::monostate{}}}};
  m.received_from_ip = std::array<uint8_t, 4>{192, 193, 194, 195};
  m.short_74 = 25;
  m.number_80 = 12;
  m.env_id = "envelope-1";
  m.short_100 = 0xFFFE;
  m.number_104 = 13;
  m.quota_keys.push_back(model::QuotaKey{0, {7, 256}, {}});
  m.quota_keys.push_back(model::QuotaKey{2, {}, {'a', 'b'}});
  return m;
}

TEST(QueuedMessageDecoding, EveryFieldWithAndWithoutACheckValue) {
  for (bool trusted : {false, true}) {
    auto m = decode_queued_message(9, stored_value(message_payload(), trusted));
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(*m, expected_message()) << "trusted " << trusted;
  }
}

TEST(QueuedMessageDecoding, TrustedPayloadsAreOnlyMeasured) {
  auto short_one = decode_queued_message(1, stored_value(std::vector<uint8_t>(119, 0), true));
  ASSERT_FALSE(short_one);
  EXPECT_TRUE(has_text(short_one.error(), "Archive size mismatch, expected 120 bytes but got 119 bytes.")) << short_one.error();
  // An all-zero root of exactly 120 bytes: empty texts and lists, IPv4.
  auto empty = decode_queued_message(1, stored_value(std::vector<uint8_t>(120, 0), true));
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->recipients.empty());
  EXPECT_TRUE(empty->quota_keys.empty());
  EXPECT_EQ(empty->received_from_ip, (model::IpAddress{std::array<uint8_t, 4>{}}));
  // A trusted payload whose list points outside it is refused, not read.
  std::vector<uint8_t> bad(120, 0);
  bad[48 + 4] = 1;  // one recipient at offset 0 from the field: inside the root, but 128 bytes long
  auto refused = decode_queued_message(1, stored_value(bad, true));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(has_text(refused.error(), "Archive access failed")) << refused.error();
}

TEST(QueuedMessageDecoding, ValidationAndQuotaKeyRefusals) {
  struct Case {
    MessageLayout layout;
    std::string_view expected;  // empty: decodes
  } cases[] = {
      {{4, 0}, "Archive access failed"},
      {{1, 3}, "Archive access failed"},
      {{1, 0, std::string(15, 'x')}, "short quota key"},
      {{1, 1, std::string(20, '\x01')}, ""},
      {{1, 2, std::string(3, 'x')}, ""},
  };
  for (const Case& c : cases) {
    auto m = decode_queued_message(1, stored_value(message_payload(c.layout), false));
    if (c.expected.empty()) {
      ASSERT_TRUE(m) << m.error();
      EXPECT_EQ(m->quota_keys[0].kind, c.layout.quota_kind);
    } else {
      ASSERT_FALSE(m);
      EXPECT_TRUE(has_text(m.error(), c.expected)) << m.error();
    }
  }
  auto long_key = decode_queued_message(1, stored_value(message_payload({1, 1, std::string(20, '\x01')}), false));
  ASSERT_TRUE(long_key);
  EXPECT_EQ(long_key->quota_keys[0].numbers, (std::array<uint64_t, 2>{0x0101010101010101, 0x0101010101010101}));
  EXPECT_TRUE(long_key->quota_keys[0].bytes.empty());
  EXPECT_EQ(decode_queued_message(1, stored_value(message_payload({1, 2, "xyz"}), false))->quota_keys[0].bytes,
            (std::vector<uint8_t>{'x', 'y', 'z'}));
}

// --- Spam model ------------------------------------------------------------------

// A classifier model of variant 1 with weights {1, 2} and {3}; `overlap`
// points the second list at the first.
std::vector<uint8_t> classifier_payload(bool overlap = false) {
  ArchiveBuilder b;
  auto words = [&](std::vector<uint32_t> v) {
    return b.list(v.size(), 4, 4, [v](std::size_t i) -> testing::Filler { return [v, i](Rec& r) { r.u32(0, v[i]); }; });
  };
  const ListRef first = words({1, 2});
  const ListRef second = overlap ? ListRef{first.pos, 1} : words({3});
  Rec root = b.root(32, 8);
  root.u8(0, 1);
  root.list(4, first);
  root.list(12, second);
  root.u32(20, 0x3F800000);
  root.u64(24, 77);
  b.append(root);
  return b.bytes;
}

// Training data of variant 1: two optimiser states with one pair each, one
// sample in each list. `record_size` 56 lays out a variant 0 record.
std::vector<uint8_t> training_payload(uint8_t variant, std::size_t record_size) {
  ArchiveBuilder b;
  auto pair_list = [&](uint32_t f32, uint64_t f64) {
    return b.list(1, 16, 8, [=](std::size_t) -> testing::Filler {
      return [=](Rec& r) {
        r.u32(0, f32);
        r.u64(8, f64);
      };
    });
  };
  const ListRef p1 = pair_list(5, 6);
  const ListRef p2 = record_size == 112 ? pair_list(7, 8) : ListRef{};
  const std::size_t record = b.boxed(record_size, 8, [&](Rec& r) {
    for (std::size_t i = 0; i < 32; ++i) r.u8(i, static_cast<uint8_t>(i + 1));
    r.list(32, p1);
    r.u32(40, 9);
    r.u64(48, 10);
    if (record_size == 112) {
      for (std::size_t i = 0; i < 32; ++i) r.u8(56 + i, static_cast<uint8_t>(100 + i));
      r.list(88, p2);
      r.u32(96, 11);
      r.u64(104, 12);
    }
  });
  auto sample_list = [&](uint8_t fill) {
    return b.list(1, 36, 4, [=](std::size_t) -> testing::Filler {
      return [=](Rec& r) {
        for (std::size_t i = 0; i < 36; ++i) r.u8(i, fill);
      };
    });
  };
  const ListRef s1 = sample_list(0xA1);
  const ListRef s2 = sample_list(0xB2);
  Rec root = b.root(48, 8);
  root.u8(0, variant);
  root.rel(4, record);
  root.list(8, s1);
  root.u64(16, 21);
  root.list(24, s2);
  root.u64(32, 22);
  root.u64(40, 23);
  b.append(root);
  return b.bytes;
}

TEST(SpamModelDecoding, ClassifierVariants) {
  auto model = decode_spam_classifier_model(stored_value(classifier_payload(), true));
  ASSERT_TRUE(model) << model.error().to_string();
  EXPECT_EQ(*model, (model::SpamModel{model::SpamClassifierModel{model::SpamFtrlCcfh{{1, 2}, {3}, 0x3F800000, 77}}}));
  EXPECT_EQ(model->kind(), model::SpamKind::Classifier);

  // Variant 2 whatever follows; variant 3 refused.
  std::vector<uint8_t> disabled(32, 0xFF);
  disabled[0] = 2;
  auto empty = decode_spam_classifier_model(stored_value(disabled, false));
  ASSERT_TRUE(empty) << empty.error().to_string();
  EXPECT_EQ(*empty, (model::SpamModel{model::SpamClassifierModel{model::SpamDisabled{}}}));
  disabled[0] = 3;
  auto invalid = decode_spam_classifier_model(stored_value(disabled, false));
  ASSERT_FALSE(invalid);
  EXPECT_TRUE(has_text(invalid.error().to_string(), "Archive access failed"));

  // A verified check value does not spare the validation.
  auto overlap = decode_spam_classifier_model(stored_value(classifier_payload(true), true));
  ASSERT_FALSE(overlap);
  EXPECT_TRUE(has_text(overlap.error().to_string(), "Archive access failed")) << overlap.error().to_string();
}

TEST(SpamModelDecoding, TrainingDataOfBothVariants) {
  auto both = decode_spam_training_data(stored_value(training_payload(1, 112), false));
  ASSERT_TRUE(both) << both.error().to_string();
  const auto& data = std::get<model::SpamTrainingData>(both->value);
  ASSERT_EQ(data.states.size(), 2u);
  EXPECT_EQ(data.variant(), 1);
  EXPECT_EQ(data.states[0].head[0], 1);
  EXPECT_EQ(data.states[0].pairs, (std::vector<model::SpamWeightPair>{{5, 6}}));
  EXPECT_EQ(data.states[0].number_32, 9u);
  EXPECT_EQ(data.states[0].float_64, 10u);
  EXPECT_EQ(data.states[1].head[0], 100);
  EXPECT_EQ(data.states[1].pairs, (std::vector<model::SpamWeightPair>{{7, 8}}));
  EXPECT_EQ(data.states[1].number_32, 11u);
  EXPECT_EQ(data.states[1].float_64, 12u);
  ASSERT_EQ(data.first_samples.size(), 1u);
  EXPECT_EQ(data.first_samples[0][35], 0xA1);
  EXPECT_EQ(data.second_samples[0][0], 0xB2);
  EXPECT_EQ(data.numbers, (std::array<uint64_t, 3>{21, 22, 23}));

  auto one = decode_spam_training_data(stored_value(training_payload(0, 56), true));
  ASSERT_TRUE(one) << one.error().to_string();
  EXPECT_EQ(std::get<model::SpamTrainingData>(one->value).states.size(), 1u);

  // Variant 1 over a 56-byte record: the record would reach into the samples.
  auto reaching = decode_spam_training_data(stored_value(training_payload(1, 56), false));
  ASSERT_FALSE(reaching);
  EXPECT_TRUE(has_text(reaching.error().to_string(), "Archive access failed"));
}

TEST(SpamModelDecoding, PayloadsShorterThanTheRoot) {
  auto training = decode_spam_training_data(stored_value(std::vector<uint8_t>(47, 0), true));
  ASSERT_FALSE(training);
  EXPECT_TRUE(has_text(training.error().to_string(), "Archive size mismatch, expected 48 bytes but got 47 bytes."))
      << training.error().to_string();
  auto classifier = decode_spam_classifier_model(stored_value(std::vector<uint8_t>(31, 0), false));
  ASSERT_FALSE(classifier);
  EXPECT_TRUE(has_text(classifier.error().to_string(), "Archive size mismatch, expected 32 bytes but got 31 bytes."));
  // Exactly the root size passes the size test.
  std::vector<uint8_t> exact(32, 0);
  exact[0] = 2;
  EXPECT_TRUE(decode_spam_classifier_model(stored_value(exact, false)));
  std::vector<uint8_t> exact_training(48, 0);
  auto validated = decode_spam_training_data(stored_value(exact_training, true));
  ASSERT_FALSE(validated);
  EXPECT_TRUE(has_text(validated.error().to_string(), "Archive access failed")) << validated.error().to_string();
}

// --- Telemetry JSON ------------------------------------------------------------------

TEST(TelemetryJson, TimesAreTextUpToTheYear3000) {
  EXPECT_EQ(time_json(0), Json("1970-01-01T00:00:00Z"));
  EXPECT_EQ(time_json(32535215999), Json("3000-12-31T23:59:59Z"));
  EXPECT_EQ(time_json(32535216000), Json(int64_t{32535216000}));
  EXPECT_TRUE(time_json(32535216000).is_number_integer());
  EXPECT_EQ(time_json(-1), Json(-1));
}

schema::TraceValue value_of(uint16_t variant) {
  schema::TraceValue v;
  v.variant = variant;
  return v;
}

TEST(TelemetryJson, SpanEventsKeyValuesAndNestedValues) {
  const auto event = v016::trc::EventType::all().front();
  const auto key = static_cast<v016::trc::Key>(0);
  schema::TraceValue far = value_of(schema::TraceValue::kUTCDateTime);
  far.uTCDateTime.value = 32535216000;
  schema::TraceValue list = value_of(schema::TraceValue::kList);
  list.list.value.push_back({3, far});
  schema::TraceValue nested = value_of(schema::TraceValue::kEvent);
  nested.event.event = event.code();
  nested.event.value.push_back({0, schema::TraceKeyValue{static_cast<uint16_t>(key), list}});
  schema::TraceValue nan = value_of(schema::TraceValue::kFloat);
  nan.float_.value = std::numeric_limits<double>::quiet_NaN();

  schema::Trace trace;
  schema::TraceEvent at_zero;
  at_zero.event = event.code();
  at_zero.timestamp = 0;
  schema::TraceEvent later;
  later.event = event.code();
  later.timestamp = 32535216000;
  later.keyValues.push_back({1, schema::TraceKeyValue{static_cast<uint16_t>(key), nested}});
  later.keyValues.push_back({4, schema::TraceKeyValue{static_cast<uint16_t>(key), nan}});
  later.keyValues.push_back({5, schema::TraceKeyValue{static_cast<uint16_t>(key), value_of(schema::TraceValue::kNull)}});
  trace.events.push_back({2, at_zero});
  trace.events.push_back({10, later});

  auto json = span_json(trace);
  ASSERT_TRUE(json) << json.error();
  const std::string name(event.name());
  const std::string key_name(v016::trc::key_name(key));
  EXPECT_EQ((*json)["events"]["2"],
            (Json{{"event", name}, {"timestamp", "1970-01-01T00:00:00Z"}, {"keyValues", Json::object()}}));
  const Json& e10 = (*json)["events"]["10"];
  EXPECT_EQ(e10["timestamp"], Json(int64_t{32535216000}));
  EXPECT_EQ(e10["keyValues"]["1"]["key"], Json(key_name));
  const Json& inner = e10["keyValues"]["1"]["value"];
  EXPECT_EQ(inner["@type"], "Event");
  EXPECT_EQ(inner["event"], Json(name));
  EXPECT_EQ(inner["value"]["0"]["value"],
            (Json{{"@type", "List"}, {"value", {{"3", {{"@type", "UTCDateTime"}, {"value", int64_t{32535216000}}}}}}}));
  EXPECT_EQ(e10["keyValues"]["4"]["value"], (Json{{"@type", "Float"}, {"value", nullptr}}));
  EXPECT_EQ(e10["keyValues"]["5"]["value"], (Json{{"@type", "Null"}}));
  EXPECT_EQ(*span_json(schema::Trace{}), (Json{{"events", Json::object()}}));
}

TEST(TelemetryJson, Metrics) {
  const std::string name(v016::trc::MetricType::from_index(0)->name());
  schema::Metric histogram;
  histogram.variant = schema::Metric::kHistogram;
  histogram.histogram = {5, 9, 0};
  EXPECT_EQ(*metric_json(histogram), (Json{{"@type", "Histogram"}, {"count", 5}, {"sum", 9}, {"metric", name}}));
  schema::Metric gauge;
  gauge.variant = schema::Metric::kGauge;
  gauge.gauge = {3, 0};
  EXPECT_EQ(*metric_json(gauge), (Json{{"@type", "Gauge"}, {"count", 3}, {"metric", name}}));
}

// --- Pages -----------------------------------------------------------------------------

class GlobalDataTest : public ::testing::Test {
 protected:
  void put(uint8_t subspace, Bytes key, Bytes value) {
    WriteBatch b;
    b.set(ValueClass::Any{subspace, std::move(key)}, std::move(value));
    auto r = store.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  }
  model::Result<model::GlobalPage> read(model::GlobalGroup group, std::optional<Bytes> cursor, uint64_t limit) {
    return read_global_data(GlobalHandles{store, v016::store::blob::BlobStore::over(store), nullptr}, group, cursor,
                            limit);
  }
  Store store{EphemeralStore::create()};
};

TEST_F(GlobalDataTest, QueuePagesReportUndecodableMessages) {
  put('e', id_key(9), stored_value(message_payload(), false));
  put('e', id_key(10), hex("7F"));
  auto page = read(model::GlobalGroup::Queue, std::nullopt, 2);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_EQ(page->group(), model::GlobalGroup::Queue);
  EXPECT_EQ(std::get<0>(page->records), std::vector<model::QueuedMessage>{expected_message()});
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_TRUE(page->items[0].message.starts_with("undecodable v0.16 queued message: ")) << page->items[0].message;
  EXPECT_EQ(page->items[0].object, model::ReportObject::named("queuedMessage", 10));
  EXPECT_EQ(page->items[0].severity, model::Severity::Error);
  EXPECT_EQ(page->items[0].category, model::ReportCategory::Skipped);
  EXPECT_EQ(page->next, id_key(10));
  EXPECT_EQ(page->resume, std::nullopt);
  auto last = read(model::GlobalGroup::Queue, page->next, 2);
  ASSERT_TRUE(last);
  EXPECT_EQ(model::record_count(last->records), 0u);
  EXPECT_EQ(last->next, std::nullopt);
}

TEST_F(GlobalDataTest, TasksInTheirRegistryJsonForm) {
  auto task = v016::registry::Object::make(v016::registry::ObjectType(schema::Task::kKind));
  ASSERT_TRUE(task);
  put('f', id_key(3, 8), task->encode());
  put('f', id_key(4, 8), hex("7F"));
  put('f', id_key(5, 8), task->encode());
  put('f', Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 6}, task->encode());  // not read
  auto page = read(model::GlobalGroup::Tasks, std::nullopt, 10);
  ASSERT_TRUE(page) << page.error().to_string();
  const auto& tasks = std::get<std::vector<model::TaskRecord>>(page->records);
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].id, 3u);
  EXPECT_EQ(tasks[1].id, 5u);
  auto decoded = v016::registry::pickle::decode_object(v016::registry::ObjectType(schema::Task::kKind), task->encode());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(tasks[0].json, std::move(*decoded).to_value().to_json());
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_TRUE(page->items[0].message.starts_with("undecodable v0.16 task: ")) << page->items[0].message;
  EXPECT_TRUE(has_text(page->items[0].message, "value = fw=="))
      << "the stored bytes travel in the message: " << page->items[0].message;
  EXPECT_EQ(page->items[0].object, model::ReportObject::named("Task", 4));
  EXPECT_EQ(page->items[0].severity, model::Severity::Error);
  EXPECT_EQ(page->next, std::nullopt);
}

TEST_F(GlobalDataTest, SpamModelReadsBothBlobsWhateverTheLimit) {
  auto empty = read(model::GlobalGroup::SpamModel, std::nullopt, 1);
  ASSERT_TRUE(empty) << empty.error().to_string();
  EXPECT_EQ(model::record_count(empty->records), 0u);
  EXPECT_TRUE(empty->items.empty());

  const auto blobs = v016::store::blob::BlobStore::over(store);
  auto put_blob = [&](std::string_view key, const Bytes& data) {
    auto r = blobs.put_blob(v016::store::ByteView(reinterpret_cast<const uint8_t*>(key.data()), key.size()), data,
                            v016::store::blob::CompressionAlgo::None);
    ASSERT_TRUE(r) << r.error().to_string();
  };
  put_blob("TARNWICK_SPAM_TRAIN_DATA.lz4", stored_value(std::vector<uint8_t>(47, 0), true));
  put_blob("TARNWICK_SPAM_CLASSIFIER_MODEL.lz4", stored_value(classifier_payload(), true));
  auto page = read(model::GlobalGroup::SpamModel, std::nullopt, 1);
  ASSERT_TRUE(page) << page.error().to_string();
  const auto& models = std::get<std::vector<model::SpamModel>>(page->records);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].kind(), model::SpamKind::Classifier);
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_EQ(page->items[0].object, model::ReportObject::named("spamTrainer", 0));
  EXPECT_EQ(page->items[0].severity, model::Severity::Warning);
  EXPECT_TRUE(page->items[0].message.starts_with("undecodable v0.16 spam model, v1 retrains it: "));
  EXPECT_TRUE(has_text(page->items[0].message, "expected 48 bytes but got 47 bytes")) << page->items[0].message;
  EXPECT_EQ(page->next, std::nullopt);
  EXPECT_EQ(page->resume, std::nullopt);
}

TEST_F(GlobalDataTest, TelemetryReadsSpansThenMetrics) {
  schema::TraceEvent event;
  event.event = v016::trc::EventType::all().front().code();
  event.timestamp = 60;
  schema::Trace trace;
  trace.events.push_back({0, event});
  schema::Metric counter;
  counter.counter = {4, 0};
  put('o', id_key(1), v016::registry::Object::from(trace).encode());
  put('o', id_key(2), hex("7F"));
  put('o', id_key(3), v016::registry::Object::from(trace).encode());
  put('x', id_key(7), v016::registry::Object::from(counter).encode());

  auto first = read(model::GlobalGroup::Telemetry, std::nullopt, 2);
  ASSERT_TRUE(first) << first.error().to_string();
  // The undecodable span counts toward the page.
  EXPECT_EQ(std::get<std::vector<model::TelemetryRecord>>(first->records).size(), 1u);
  ASSERT_EQ(first->items.size(), 1u);
  EXPECT_TRUE(first->items[0].message.starts_with("undecodable v0.16 span: ")) << first->items[0].message;
  EXPECT_EQ(first->items[0].object, model::ReportObject::named("span", 2));
  EXPECT_EQ(first->items[0].severity, model::Severity::Warning);
  EXPECT_EQ(first->next, (model::GlobalCursor{0, 2, std::nullopt}.encode()));

  auto rest = read(model::GlobalGroup::Telemetry, first->next, 10);
  ASSERT_TRUE(rest) << rest.error().to_string();
  const auto& records = std::get<std::vector<model::TelemetryRecord>>(rest->records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, 3u);
  EXPECT_EQ(records[0].kind, model::TelemetryRecord::SPAN);
  EXPECT_EQ(records[0].json, *span_json(trace));
  EXPECT_EQ(records[1].id, 7u);
  EXPECT_EQ(records[1].kind, model::TelemetryRecord::METRIC);
  EXPECT_EQ(records[1].json, *metric_json(counter));
  EXPECT_EQ(rest->next, std::nullopt);
  // Positions below their windows are dropped from the resume cursor.
  EXPECT_EQ(rest->resume, (model::GlobalCursor{0, std::nullopt, std::nullopt}.encode()));

  auto bad = read(model::GlobalGroup::Telemetry, Bytes(17, 0), 10);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "fatal error: invalid global cursor");
}

// --- Telemetry stores ---------------------------------------------------------------------

int g_openings = 0;
bool g_fail_opening = false;

std::expected<Store, std::string> counting_opener(schema::DataStore) {
  ++g_openings;
  if (g_fail_opening) return std::unexpected(std::string("no such store"));
  return Store(EphemeralStore::create());
}

TEST(TelemetryStoresTest, EqualDefinitionsShareOneStoreAndFailuresAreRetried) {
  g_openings = 0;
  g_fail_opening = true;
  schema::DataStore definition;
  TelemetryStores stores(definition, definition, counting_opener);
  auto failed = stores.get();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "fatal error: failed to open the v0.16 store: no such store");
  g_fail_opening = false;
  g_openings = 0;
  auto pair = stores.get();
  ASSERT_TRUE(pair) << pair.error().to_string();
  EXPECT_EQ(g_openings, 1);
  EXPECT_TRUE(pair->spans && pair->metrics);
  EXPECT_TRUE(stores.get());
  EXPECT_EQ(g_openings, 1) << "opened once per adapter";

  TelemetryStores none(std::nullopt, std::nullopt, counting_opener);
  auto empty = none.get();
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->spans || empty->metrics);
  EXPECT_EQ(g_openings, 1);
}

}  // namespace
}  // namespace source_v016
