// Verification through the built executable against a real copy: a sample
// v0.16 store migrated into a new v1 SQLite store (prepare, run, final run),
// then the v1 target changed in place through the project's own v1 store
// code, one change per case, each on a fresh copy of the migrated target and
// state. `verify` passes over the unchanged copy and fails with the rows of
// the change otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "e2e/migration_fixture.h"
#include "source_v1/source_v1.h"
#include "v1/email/message_data.h"
#include "v1/registry/object.h"
#include "v1/store/registry/keys.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/write_batch.h"

namespace migrate::e2e {
namespace {

namespace fs = std::filesystem;
using platform::json::Json;

constexpr uint8_t kRecordField = 0x32;

// One report row as "object/id: message" ("-" for an absent part).
std::string verify_e2e_row_text(const Json& row) {
  auto part = [&](const char* name) {
    const Json* v = platform::json::find(row, name);
    if (v == nullptr || v->is_null()) return std::string("-");
    return v->is_string() ? v->get<std::string>() : v->dump();
  };
  return part("object") + "/" + part("object_id") + ": " + part("message");
}

class VerifyMismatch : public Migration {
 protected:
  // Migrates the sample once (prepare, run, final run) and keeps the
  // migrated target and state.
  void migrate_sample() {
    auto prepared = prepare();
    ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
    auto first = tool(run_args(state_));
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    auto final_run = tool(run_args(state_, {"--final", "--yes", "--final-observation", "0"}));
    ASSERT_EQ(final_run.status, 0) << final_run.out << final_run.err;
    fs::copy(target_store_.parent_path(), dir_ / "kept-target", fs::copy_options::recursive);
    fs::copy(state_, dir_ / "kept-state", fs::copy_options::recursive);
  }

  // The target and state as the final run left them.
  void restore_migrated_copy() {
    for (const auto& [kept, live] : {std::pair{dir_ / "kept-target", target_store_.parent_path()},
                                     std::pair{dir_ / "kept-state", state_}}) {
      fs::remove_all(live);
      fs::copy(kept, live, fs::copy_options::recursive);
    }
  }

  v1::store::Store open_target() {
    v1::store::sqlite::SqliteSettings s;
    s.path = target_store_.string();
    s.pool_workers = 1;
    auto opened = v1::store::sqlite::SqliteStore::open(s);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    return opened ? v1::store::Store(*opened) : v1::store::Store();
  }

  static void commit_change(const v1::store::Store& store, v1::store::WriteBatch& batch) {
    auto done = store.commit(batch);
    ASSERT_TRUE(done) << done.error().to_string();
  }

  // The first account of the target with an object of `collection`, and
  // that object.
  static std::pair<uint32_t, model::SourceObject> first_object(source_v1::SourceV1& target,
                                                                 model::Collection collection) {
    auto accounts = target.accounts();
    EXPECT_TRUE(accounts) << accounts.error().to_string();
    for (const auto& account : accounts ? *accounts : std::vector<model::AccountEntry>{}) {
      auto page = target.scan_records(account.account_id, collection, std::nullopt, 100);
      EXPECT_TRUE(page) << page.error().to_string();
      if (page && !page->batch.objects.empty()) return {account.account_id, page->batch.objects.front()};
    }
    ADD_FAILURE() << "no " << model::collection_name(collection) << " in the target";
    return {0, model::SourceObject{}};
  }

  // `verify` over the target: its exit status, its summary line (the last
  // line of its output) and the rows the verification recorded.
  struct Verified {
    int status = -1;
    std::string summary;
    std::string out;
    std::string err;
    std::vector<std::string> rows;
  };
  Verified verify_target() {
    Verified v;
    auto r = tool({"verify", "--source", source_.string(), "--target", config_.string(), "--state", state_.string()});
    v.status = r.status;
    // The log lines come first; the summary is the last line.
    const auto start = r.out.size() > 1 ? r.out.rfind('\n', r.out.size() - 2) : std::string::npos;
    v.summary = start == std::string::npos ? r.out : r.out.substr(start + 1);
    v.out = r.out;
    v.err = r.err;
    auto listed = tool({"report", "--state", state_.string(), "--severity", "verify", "--format", "json"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    auto rows = platform::json::parse(listed.out);
    EXPECT_TRUE(rows && rows->is_array()) << listed.out;
    if (!rows || !rows->is_array()) return v;
    int64_t last_run = 0;
    for (const auto& row : *rows) last_run = std::max(last_run, row["run"].get<int64_t>());
    for (const auto& row : *rows) {
      if (row["run"].get<int64_t>() == last_run) v.rows.push_back(verify_e2e_row_text(row));
    }
    return v;
  }
};

TEST_F(VerifyMismatch, UnchangedCopyPassesAndEachChangeGivesItsRows) {
  migrate_sample();
  if (HasFatalFailure()) return;

  const Verified unchanged = verify_target();
  EXPECT_EQ(unchanged.status, 0) << unchanged.out << unchanged.err;
  // Two mail accounts and the administrator's.
  EXPECT_EQ(unchanged.summary, "verify: 3 accounts checked, 0 mismatches, 0 not explained by earlier reports (ok)\n");
  EXPECT_TRUE(unchanged.rows.empty()) << ::testing::PrintToString(unchanged.rows);

  struct Case {
    const char* name;
    // Changes the target; returns the rows the change must give.
    std::function<std::vector<std::string>(const v1::store::Store&)> change;
  };
  const std::vector<Case> cases = {
      {"a message with one more keyword",
       [](const v1::store::Store& store) -> std::vector<std::string> {
         source_v1::SourceV1 target(store);
         const auto [account, email] = first_object(target, model::Collection::Email);
         const v1::store::ValueKey key{account, 0, email.document_id, v1::store::Property{kRecordField}};
         auto stored = store.get_value<v1::email::MessageData>(
             key, [](v1::store::ByteView, v1::store::ByteView value) { return v1::email::MessageData::deserialize(value); });
         EXPECT_TRUE(stored && *stored);
         if (!stored || !*stored) return {};
         v1::email::MessageDataValue changed;
         changed.data = **stored;
         changed.data.keywords.push_back("changed-by-test");
         changed.change_id = changed.data.change_id;
         auto bytes = changed.serialize_at_commit(v1::store::AssignedIds{});
         EXPECT_TRUE(bytes);
         v1::store::WriteBatch batch;
         batch.with_account_id(account).with_collection(0).with_document(email.document_id);
         batch.set(v1::store::Property{kRecordField}, std::move(bytes->bytes));
         commit_change(store, batch);
         return {"email/" + std::to_string(email.document_id) +
                 ": differs in the target: keywords (keywords only in the source: none; only in the target: "
                 "\"changed-by-test\")"};
       }},
      {"a missing mailbox",
       [](const v1::store::Store& store) -> std::vector<std::string> {
         source_v1::SourceV1 target(store);
         const auto [account, mailbox] = first_object(target, model::Collection::Mailbox);
         v1::store::WriteBatch batch;
         batch.with_account_id(account).with_collection(1).with_document(mailbox.document_id);
         batch.clear(v1::store::Property{kRecordField});
         commit_change(store, batch);
         return {"mailbox/" + std::to_string(mailbox.document_id) + ": present in the source but missing in the target"};
       }},
      {"a changed settings object",
       [](const v1::store::Store& store) -> std::vector<std::string> {
         source_v1::SourceV1 target(store);
         auto listed = target.registry_objects(100);
         EXPECT_TRUE(listed) << listed.error().to_string();
         if (!listed) return {};
         const auto domain = std::find_if(listed->begin(), listed->end(),
                                          [](const model::RegistryObject& o) { return o.kind == "x:Domain"; });
         EXPECT_NE(domain, listed->end()) << "no Domain in the target";
         if (domain == listed->end()) return {};
         Json body = domain->body;
         body["description"] = "changed by the test";
         const auto kind = v1::registry::ObjectType::parse_prefixed(domain->kind);
         auto object = v1::registry::json::deserialize_object(*kind, body);
         EXPECT_TRUE(object) << object.error().text();
         if (!object) return {};
         v1::store::WriteBatch batch;
         batch.set(v1::store::registry::object_class(kind->id(), *domain->id), object->encode());
         commit_change(store, batch);
         return {"x:Domain/" + std::to_string(*domain->id) + ": the target object differs from the converted source object"};
       }},
      {"a missing message blob",
       [](const v1::store::Store& store) -> std::vector<std::string> {
         source_v1::SourceV1 target(store);
         const auto [account, email] = first_object(target, model::Collection::Email);
         EXPECT_TRUE(email.blob.has_value());
         auto blobs = target.open_blob_store();
         EXPECT_TRUE(blobs) << blobs.error().to_string();
         if (!blobs || !email.blob) return {};
         auto deleted = blobs->delete_blob(*email.blob);
         EXPECT_TRUE(deleted && *deleted);
         return {"email/" + std::to_string(email.document_id) + ": differs in the target: blob"};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restore_migrated_copy();
    std::vector<std::string> expected;
    {
      const v1::store::Store store = open_target();
      expected = c.change(store);
    }
    const Verified changed = verify_target();
    EXPECT_EQ(changed.status, 1) << changed.out << changed.err;
    EXPECT_EQ(changed.summary, "verify: 3 accounts checked, 1 mismatches, 1 not explained by earlier reports (failed)\n");
    EXPECT_EQ(changed.rows, expected);
  }
}

}  // namespace
}  // namespace migrate::e2e
