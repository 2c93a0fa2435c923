// The global data operations of the version 1 target over model records.
#include "target_v1/global/write_global.h"

#include <gtest/gtest.h>

#include "source_v1/source_v1.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/global/store_entries.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/target_v1.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/dmarc_report.h"
#include "v1/registry/schema/task.h"
#include "v1/store/archive.h"

namespace target_v1::global {
namespace {

using support::hex;
using store_entries::be64;
using store_entries::cat;
namespace schema = v1::registry::schema;

class WriteGlobal : public ::testing::Test {
 protected:
  WriteGlobal() {
    auto opened = TargetV1::open(test_support::sqlite_definition(dir_ / "target.db"), std::nullopt);
    EXPECT_TRUE(opened);
    target_ = *opened;
  }
  store_entries::Entries entries(std::string_view subspaces) const {
    return store_entries::entries(target_->store(), subspaces);
  }
  tw::testing::TempDir dir_;
  std::shared_ptr<TargetV1> target_;
};

model::ReportRecord dmarc(uint64_t id, std::string domain) {
  schema::DmarcInternalReport r;
  r.domain = std::move(domain);
  return {v1::registry::Object::from(r).serialize(), id, model::ReportRecord::DMARC};
}

TEST_F(WriteGlobal, ReportsLastRecordWinsAndRefusedReportsAreRemoved) {
  const model::GlobalRecords page = std::vector<model::ReportRecord>{dmarc(1, "a.org"), dmarc(1, "b.org"), dmarc(2, "c.org")};
  auto issues = target_->write_global(page);
  ASSERT_TRUE(issues) << issues.error().to_string();
  EXPECT_TRUE(issues->empty());
  auto e = entries("g");
  EXPECT_EQ(e.size(), 2u);  // b.org for 1, c.org for 2
  EXPECT_EQ(e.begin()->first.second[4], 'b');

  // Report 2 again, now unreadable: the stored copy goes and an issue says why.
  model::ReportRecord bad{platform::json::Json("x"), 2, model::ReportRecord::DMARC};
  issues = target_->write_global(model::GlobalRecords(std::vector<model::ReportRecord>{bad}));
  ASSERT_TRUE(issues);
  ASSERT_EQ(issues->size(), 1u);
  EXPECT_TRUE((*issues)[0].message.starts_with("invalid v1 DMARC report: "));
  EXPECT_EQ((*issues)[0].object, model::ReportObject::named("dmarcReport", 2));
  EXPECT_EQ(entries("g").size(), 1u);
  EXPECT_FALSE(entries("h").contains({'h', cat({hex("0021"), be64(2)})}));

  // delete_global removes report 1.
  ASSERT_TRUE(target_->delete_global({{model::GlobalRecordKey::Kind::DmarcReport, 1},
                                      {model::GlobalRecordKey::Kind::TlsReport, 9}}));
  EXPECT_TRUE(entries("ghf").empty());
}

TEST_F(WriteGlobal, SpamPagesAndTelemetry) {
  model::SpamModel classifier{model::SpamClassifierModel{model::SpamDisabled{}}};
  auto issues = target_->write_global(model::GlobalRecords(std::vector<model::SpamModel>{classifier}));
  ASSERT_TRUE(issues);
  ASSERT_EQ(issues->size(), 1u);
  EXPECT_EQ((*issues)[0].object, model::ReportObject::named("spamClassifier", 0));
  EXPECT_TRUE(target_->write_global(model::GlobalRecords(std::vector<model::TelemetryRecord>{})));
  auto telemetry = target_->write_global(model::GlobalRecords(std::vector<model::TelemetryRecord>{{}}));
  ASSERT_FALSE(telemetry);
  EXPECT_EQ(telemetry.error(), model::Error::not_yet_available("writing v1 telemetry", "target"));
}

TEST_F(WriteGlobal, TasksAndTheirDeletion) {
  schema::Task t;
  t.variant = schema::Task::kDmarcReport;
  t.dmarcReport.reportId = 4;
  t.dmarcReport.status.pending.due = 50;
  auto issues = target_->write_global(
      model::GlobalRecords(std::vector<model::TaskRecord>{{v1::registry::Object::from(t).serialize(), 6}}));
  ASSERT_TRUE(issues);
  EXPECT_EQ(entries("f").size(), 2u);
  ASSERT_TRUE(target_->delete_global({{model::GlobalRecordKey::Kind::Task, 6}}));
  EXPECT_TRUE(entries("f").empty());
}

model::QueuedMessage queued() {
  model::QueuedMessage m;
  m.id = 77;
  m.number_0 = 1000;
  m.blob_hash.fill(0xC1);
  m.return_path = "s@example.org";
  model::QueuedRecipient r;
  r.address = "r@example.net";
  r.number_8 = 2000;
  r.count_16 = 1;
  r.number_24 = 3000;
  r.count_32 = 2;
  r.flag_40 = false;
  r.number_48 = 86400;
  r.number_56 = 0x10;
  r.status.value = model::RecipientStatus::TemporaryFailure{
      model::DeliveryError{"mx", model::DeliveryErrorKind::UnexpectedResponse,
                           model::ServerResponse{"RCPT", 451, 0x0704, 1, "later"}}};
  m.recipients.push_back(r);
  m.received_from_ip = std::array<uint8_t, 16>{1};
  m.short_74 = 25;
  m.number_80 = 3;
  m.short_100 = static_cast<uint16_t>(-5);
  m.number_104 = 1234;
  model::QuotaKey size{0, {0x0102030405060708, 0x090A0B0C0D0E0F10}, {}};
  m.quota_keys = {size, model::QuotaKey{2, {}, {0xAB}}};
  return m;
}

TEST(QueuedMessageForm, VersionSixteenFieldsInTheV1Message) {
  const auto v = to_v1_message(queued());
  EXPECT_EQ(v.created, 1000u);
  EXPECT_EQ(v.return_path, "s@example.org");
  EXPECT_EQ(v.received_via_port, 25);
  EXPECT_EQ(v.flags, 3u);
  EXPECT_EQ(v.priority, -5);
  EXPECT_EQ(v.size, 1234u);
  EXPECT_TRUE(v.received_from_ip.v6);
  ASSERT_EQ(v.recipients.size(), 1u);
  const auto& r = v.recipients[0];
  EXPECT_EQ(r.retry_due, 2000u);
  EXPECT_EQ(r.notify_count, 2u);
  EXPECT_EQ(r.expires, (v1::smtp::queue::QueueExpiry{false, 86400}));
  EXPECT_EQ(r.queue_name, kCopiedQueueName);
  EXPECT_EQ(r.flags, 0x10u);
  EXPECT_EQ(r.status.kind, v1::smtp::queue::RecipientStatus::Kind::TemporaryFailure);
  const auto& response = std::get<v1::smtp::queue::Response>(r.status.error.payload);
  EXPECT_EQ(response.code, 451);
  EXPECT_EQ(response.enhanced, (std::array<uint8_t, 3>{4, 7, 1}));
  // The counter key is the v0.16 key bytes.
  EXPECT_EQ(v.quota_entries[0].counter_key(),
            (std::array<uint8_t, 17>{9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(v.quota_entries[1].kind, v1::smtp::queue::QuotaEntry::Kind::Bytes);
}

TEST_F(WriteGlobal, QueuedMessagesNeedTheStageAndAreDeleted) {
  const model::GlobalRecords page = std::vector<model::QueuedMessage>{queued()};
  auto refused = target_->write_global(page);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the v1 server stage has not been started");
  ASSERT_TRUE(target_->start_server_stage());
  auto issues = target_->write_global(page);
  ASSERT_TRUE(issues) << issues.error().to_string();
  EXPECT_FALSE(entries("eqk").empty());
  ASSERT_TRUE(target_->delete_global({{model::GlobalRecordKey::Kind::QueuedMessage, 77}}));
  EXPECT_TRUE(entries("eq").empty());
  // The blob's own mark stays for the blob; the message's link goes.
  const auto links = entries("k");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links.begin()->first.second.size(), 32u);
  for (const auto& [key, value] : entries("n")) {
    if (key.second[0] == 0x09) {
      EXPECT_EQ(store_entries::counter_value(value), 0);
    }
  }
}

TEST_F(WriteGlobal, SpamModelPlan) {
  ASSERT_TRUE(target_->start_server_stage());
  model::SpamTrainingData data;
  data.states.resize(2);
  data.states[1].pairs = {{1, 2}};
  data.numbers = {7, 8, 9};
  model::SpamModelUpdate write{model::SpamModelUpdate::Write{model::SpamModel{data}}};
  auto items = target_->write_spam_model({write});
  ASSERT_TRUE(items) << items.error().to_string();
  EXPECT_TRUE(items->empty());
  const auto server = target_->stage_server();
  const auto key = v1::spam_filter::kTrainerBlobKey;
  auto blob = server->core->storage.blob->get_blob(
      v1::store::ByteView(reinterpret_cast<const uint8_t*>(key.data()), key.size()), v1::store::BlobKeyRing());
  ASSERT_TRUE(blob && *blob);
  auto block = v1::store::Archive::unpack(**blob);
  ASSERT_TRUE(block);
  auto state = v1::spam_filter::read_training_state(block->payload);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->tag, 1);
  EXPECT_EQ(state->value64, 7u);
  EXPECT_EQ(state->optimizers[1].entries.size(), 1u);
}

TEST_F(WriteGlobal, SpamModelReadsBackThroughTheV1Source) {
  ASSERT_TRUE(target_->start_server_stage());
  model::SpamTrainingData data;
  data.states.resize(1);
  data.states[0].head.fill(3);
  data.states[0].pairs = {{4, 5}};
  data.states[0].number_32 = 6;
  data.first_samples.resize(2);
  data.numbers = {1, 2, 3};
  const model::SpamModel trainer{data};
  const model::SpamModel classifier{model::SpamClassifierModel{model::SpamFtrlCcfh{{1, 2}, {3}, 4, 5}}};
  ASSERT_TRUE(target_->write_spam_model({model::SpamModelUpdate{model::SpamModelUpdate::Write{classifier}},
                                         model::SpamModelUpdate{model::SpamModelUpdate::Write{trainer}}}));
  const auto server = target_->stage_server();
  source_v1::SourceV1 source(target_->store(), *server->core->storage.blob, v1::store::BlobKeyRing());
  auto page = source.global_data(model::GlobalGroup::SpamModel, std::nullopt, 10);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_EQ(std::get<std::vector<model::SpamModel>>(page->records), (std::vector<model::SpamModel>{trainer, classifier}));
  EXPECT_TRUE(page->items.empty());
}

}  // namespace
}  // namespace target_v1::global
