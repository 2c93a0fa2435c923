// The global data writers over a SQLite target: tasks, queued messages, the
// spam model's issues, singleton reads and the typed prefetched reads.
#include "target_v1/global/global.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/global/queue.h"
#include "target_v1/global/store_entries.h"
#include "target_v1/prefetch.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/target_v1.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/domain.h"
#include "v1/registry/schema/task.h"
#include "v1/registry/task_derived_id.h"
#include "v1/store/archive.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/registry.h"
#include "v1/store/registry/record.h"
#include "platform/json/json.h"
#include "v1/store/error_helpers.h"

namespace target_v1::global {
namespace {

using support::hex;
namespace schema = v1::registry::schema;
using store_entries::be64;
using store_entries::cat;
using store_entries::counter_value;
using store_entries::Entries;
using store_entries::entries;

// A target with domains a.org (tenant 7), b.org (tenant 3) and c.org (no
// tenant), its stage started unless told otherwise.
class GlobalTarget : public ::testing::Test {
 protected:
  void open(bool start = true) {
    auto opened = TargetV1::open(test_support::sqlite_definition(dir_ / "target.db"), std::nullopt);
    ASSERT_TRUE(opened) << opened.error().to_string();
    target_ = *opened;
    const v1::store::Registry registry(target_->store(), v1::store::Registry::Settings{});
    for (uint64_t tenant : {3, 7}) {
      auto t = v1::registry::json::deserialize_object(
          *v1::registry::ObjectType::parse("Tenant"),
          platform::json::Json::parse(R"({"name": "t)" + std::to_string(tenant) + R"(", "createdAt": "2024-01-02T03:04:05Z"})"));
      ASSERT_TRUE(t);
      auto written = registry.write(v1::store::registry::InsertOp{tenant, &*t});
      ASSERT_TRUE(written && written->is_success());
    }
    const std::pair<const char*, std::optional<uint64_t>> domains[] = {{"a.org", 7}, {"b.org", 3}, {"c.org", {}}};
    uint64_t id = 1;
    for (const auto& [name, tenant] : domains) {
      schema::Domain d;
      d.name = name;
      d.memberTenantId = tenant;
      const auto object = v1::registry::Object::from(d);
      auto written = registry.write(v1::store::registry::InsertOp{id++, &object});
      ASSERT_TRUE(written && written->is_success());
    }
    if (start) {
      ASSERT_TRUE(target_->start_server_stage());
    }
  }
  const v1::store::Store& store() const { return target_->store(); }

  model::Result<std::vector<model::ReportItem>> write_queue(std::vector<queue::QueuedRecord> records) {
    auto server = target_->stage_server();
    return queue::write_queued_messages(store(), server ? &*server : nullptr, std::nullopt, std::move(records));
  }

  tw::testing::TempDir dir_;
  std::shared_ptr<TargetV1> target_;
};

// ---- tasks

platform::json::Json maintenance_task(uint64_t account, int64_t due) {
  schema::Task t;
  t.variant = schema::Task::kAccountMaintenance;
  t.accountMaintenance.accountId = account;
  t.accountMaintenance.status.pending.due = due;
  return v1::registry::Object::from(t).serialize();
}

platform::json::Json dmarc_task(uint64_t report, int64_t due) {
  schema::Task t;
  t.variant = schema::Task::kDmarcReport;
  t.dmarcReport.reportId = report;
  t.dmarcReport.status.pending.due = due;
  return v1::registry::Object::from(t).serialize();
}

TEST_F(GlobalTarget, TasksKeyedByDerivedIdOrRecordId) {
  open(false);
  auto issues = write_tasks(store(), std::nullopt,
                            {{maintenance_task(5, 100), 1},
                             {platform::json::Json("not a task"), 2},
                             {maintenance_task(5, 200), 3},
                             {dmarc_task(9, 300), 4}});
  ASSERT_TRUE(issues) << issues.error().to_string();
  ASSERT_EQ(issues->size(), 1u);
  EXPECT_TRUE((*issues)[0].message.starts_with("invalid v1 task: ")) << (*issues)[0].message;
  EXPECT_EQ((*issues)[0].object, model::ReportObject::named("Task", 2));
  EXPECT_EQ((*issues)[0].category, model::ReportCategory::Skipped);
  EXPECT_EQ((*issues)[0].severity, model::Severity::Warning);

  const auto derived = v1::registry::task_derived_id({v1::registry::TaskVariant::AccountMaintenance, 0, 5});
  ASSERT_TRUE(derived);
  Entries e = entries(store(), "f");
  // One maintenance task (the later, due at 200) under its derived id, the
  // DMARC task under its record id.
  EXPECT_EQ(e.size(), 4u);
  EXPECT_TRUE(e.contains({'f', cat({hex("00"), be64(*derived)})}));
  EXPECT_TRUE(e.contains({'f', cat({hex("01 00 08"), be64(200), be64(*derived)})}));
  EXPECT_TRUE(e.contains({'f', cat({hex("01 00 04"), be64(300), be64(4)})}));

  // Copied again with a new due time: the old due entry goes.
  ASSERT_TRUE(write_tasks(store(), std::nullopt, {{dmarc_task(9, 400), 4}}));
  e = entries(store(), "f");
  EXPECT_FALSE(e.contains({'f', cat({hex("01 00 04"), be64(300), be64(4)})}));
  EXPECT_TRUE(e.contains({'f', cat({hex("01 00 04"), be64(400), be64(4)})}));

  auto none = write_tasks(store(), std::nullopt, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// ---- spam model, singletons

TEST(GlobalWriters, SpamModelIsNotWritten) {
  const auto issues = spam_model_issues({true, false});
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].object, model::ReportObject::named("spamClassifier", 0));
  EXPECT_EQ(issues[1].object, model::ReportObject::named("spamTrainer", 0));
  for (const auto& i : issues)
    EXPECT_EQ(i.message, "the spam model is written only by the final step, after verification passes");
  EXPECT_TRUE(spam_model_issues({}).empty());
}

TEST_F(GlobalTarget, ReadSingleton) {
  open(false);
  const auto search = v1::registry::ObjectType(87);
  auto absent = read_singleton(store(), search);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
  auto object = v1::registry::Object::make(search);
  ASSERT_TRUE(object);
  v1::store::WriteBatch batch;
  batch.set(v1::store::registry::object_class(87, v1::registry::ObjectType::kSingletonId), object->encode());
  ASSERT_TRUE(store().commit(batch));
  auto found = read_singleton(store(), search);
  ASSERT_TRUE(found);
  EXPECT_TRUE(*found);
}

// ---- queued messages

v1::smtp::queue::QueuedMessage message(std::string from, std::vector<std::string> to) {
  v1::smtp::queue::QueuedMessage m;
  m.created = 1000;
  m.blob_hash.fill(0xB1);
  m.return_path = std::move(from);
  m.size = 500;
  for (auto& address : to) {
    v1::smtp::queue::QueuedRecipient r;
    r.address = std::move(address);
    r.retry_due = 2000;
    r.notify_due = 3000;
    r.expires = {false, 86400};
    r.queue_name = {'r', 'e', 'm', 'o', 't', 'e', 0, 0};
    m.recipients.push_back(std::move(r));
  }
  v1::smtp::queue::QuotaEntry count;
  count.kind = v1::smtp::queue::QuotaEntry::Kind::Count;
  count.key[0] = 1;
  v1::smtp::queue::QuotaEntry size;
  size.kind = v1::smtp::queue::QuotaEntry::Kind::Size;
  size.key[0] = 2;
  m.quota_entries = {count, size};
  return m;
}

TEST_F(GlobalTarget, QueueNeedsTheStage) {
  open(false);
  auto r = write_queue({});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the v1 server stage has not been started");
}

TEST_F(GlobalTarget, QueuedMessageEntries) {
  open();
  const uint64_t id = 0xABC;
  auto issues = write_queue({{id, message("x@c.org", {"r@b.org"})}, {id, message("s@a.org", {"r@b.org"})}});
  ASSERT_TRUE(issues) << issues.error().to_string();
  EXPECT_TRUE(issues->empty());
  const Entries e = entries(store(), "eqnk");
  const auto queue = hex("72656D6F74650000");
  EXPECT_TRUE(e.at({'q', cat({queue, be64(2000), be64(id)})}).empty());
  // Tenants 3 and 7, ascending.
  EXPECT_TRUE(e.contains({'q', cat({hex("FFFFFFFFFFFFFFFF"), be64(3), be64(id)})}));
  EXPECT_TRUE(e.contains({'q', cat({hex("FFFFFFFFFFFFFFFF"), be64(7), be64(id)})}));
  EXPECT_EQ(counter_value(e.at({'n', cat({hex("08"), v1::store::Bytes(15, 0), hex("01")})})), 1);
  EXPECT_EQ(counter_value(e.at({'n', cat({hex("09"), v1::store::Bytes(15, 0), hex("02")})})), 500);
  const v1::store::Bytes hash(32, 0xB1);
  EXPECT_EQ(e.at({'k', cat({hash, be64(id)})}), hex("F403"));  // 500 as LEB128
  EXPECT_TRUE(e.at({'k', hash}).empty());
  // The message reads back with its tenants.
  auto block = v1::store::Archive::unpack(e.at({'e', be64(id)}));
  ASSERT_TRUE(block);
  auto stored = v1::smtp::queue::QueuedMessage::from_archive(block->payload, block->form != 2);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->return_path, "s@a.org");
  EXPECT_EQ(stored->extra_events, (std::vector<uint32_t>{3, 7}));
  EXPECT_EQ(e.size(), 8u);
}

TEST_F(GlobalTarget, QueuedMessageReplacesTheEarlierCopy) {
  open();
  const uint64_t id = 5;
  ASSERT_TRUE(write_queue({{id, message("s@a.org", {"r@a.org"})}}));
  // Unauthenticated: the sender's domain is not looked up; the recipient's
  // domain has no tenant.
  auto again = message("s@a.org", {"r@c.org"});
  again.flags = 0x02;
  again.recipients[0].retry_due = 1500;
  ASSERT_TRUE(write_queue({{id, again}}));
  const Entries e = entries(store(), "qn");
  const auto queue = hex("72656D6F74650000");
  EXPECT_FALSE(e.contains({'q', cat({queue, be64(2000), be64(id)})}));
  EXPECT_TRUE(e.contains({'q', cat({queue, be64(1500), be64(id)})}));
  EXPECT_FALSE(e.contains({'q', cat({hex("FFFFFFFFFFFFFFFF"), be64(7), be64(id)})}));
  // The counters hold one message's share.
  EXPECT_EQ(counter_value(e.at({'n', cat({hex("08"), v1::store::Bytes(15, 0), hex("01")})})), 1);
}

TEST_F(GlobalTarget, CompletedRecipientsGiveNoEvent) {
  open();
  auto m = message("s@a.org", {"r@b.org"});
  m.recipients[0].status.kind = v1::smtp::queue::RecipientStatus::Kind::Completed;
  ASSERT_TRUE(write_queue({{9, m}}));
  const Entries e = entries(store(), "q");
  EXPECT_EQ(e.size(), 2u);  // the two tenant entries only
}

// ---- typed prefetched reads

TEST_F(GlobalTarget, PrefetchedQueuedMessage) {
  open();
  ASSERT_TRUE(write_queue({{11, message("s@a.org", {"r@b.org"})}}));
  auto values = prefetch::prefetch(store(), {prefetch::queued_message_key(11)});
  ASSERT_TRUE(values);
  auto found = prefetch::queued_message(*values, 11);
  ASSERT_TRUE(found);
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->return_path, "s@a.org");
  auto absent = prefetch::queued_message(*values, 12);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);

  prefetch::Prefetched bad;
  const auto key = prefetch::queued_message_key(13);
  bad.insert(key.subspace, key.key, hex("0102"));  // no marker bit
  auto broken = prefetch::queued_message(bad, 13);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().error_class(), model::ErrorClass::Account);
}

TEST(PrefetchedReports, UndecodableReportsNameTheirDecoder) {
  prefetch::Prefetched values;
  for (uint16_t kind : {uint16_t{113}, uint16_t{33}}) {
    const v1::store::ValueClass cls = v1::store::RegistryClass(v1::store::RegistryObject{kind, 4});
    const auto key = prefetch::key_of(cls);
    values.insert(key.subspace, key.key, hex("0701"));
    auto read = prefetch::registry_object(values, cls);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().error_class(), model::ErrorClass::Account);
    auto absent = prefetch::registry_object(values, v1::store::RegistryClass(v1::store::RegistryObject{kind, 5}));
    ASSERT_TRUE(absent);
    EXPECT_FALSE(*absent);
  }
  namespace t = v1::store::testing;
  auto tls = v1::store::registry::decode_tls_internal_report(hex("0701"));
  auto dmarc = v1::store::registry::decode_dmarc_internal_report(hex("0701"));
  ASSERT_FALSE(tls);
  ASSERT_FALSE(dmarc);
  EXPECT_EQ(t::event_name(tls.error()), "registry.deserialization-error");
  EXPECT_EQ(t::context_keys(tls.error()), (std::vector<std::string>{"causedBy", "value"}));
  EXPECT_EQ(t::bytes_of(tls.error(), v1::trc::Key::Value), hex("0701"));
  EXPECT_NE(t::text_of(tls.error(), v1::trc::Key::CausedBy), t::text_of(dmarc.error(), v1::trc::Key::CausedBy));
}

}  // namespace
}  // namespace target_v1::global
