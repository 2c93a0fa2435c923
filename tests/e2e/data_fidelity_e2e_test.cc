// Data a migration must not change, through the built executables: values
// written into the generated version 0.16 sample (a Sieve setting, messages
// with long subjects) before prepare, a final run and a full verification,
// then read back from the version 1 target in process.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/migration_fixture.h"
#include "generic/email/mime/parser.h"
#include "model/blob.h"
#include "platform/hash/blake3.h"
#include "platform/json/json.h"
#include "sample_store/sample_manifest.h"
#include "sample_store/sample_messages.h"
#include "source_v016/archive_builder.h"
#include "source_v016/global_spam.h"
#include "source_v1/records.h"
#include "source_v1/source_v1.h"
#include "v016/email/message/index/import.h"
#include "v016/registry/object.h"
#include "v016/store/archive.h"
#include "v016/store/blob/blob_store.h"
#include "v016/store/registry/registry.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "v016/store/write_batch.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace migrate::e2e {
namespace {

namespace vs = v016::store;
using platform::json::Json;

class DataFidelity : public Migration {
 protected:
  // The sample's v0.16 store, open for writing until the handle goes.
  std::optional<vs::Store> open_sample() {
    vs::sqlite::SqliteSettings settings;
    settings.path = (sample_ / "v016.sqlite").string();
    settings.pool_workers = 1;
    auto sqlite = vs::sqlite::SqliteStore::open(settings);
    EXPECT_TRUE(sqlite) << (sqlite ? "" : sqlite.error());
    if (!sqlite) return std::nullopt;
    return vs::Store(*sqlite);
  }

  // Prepare, the final run and a full verification, each without an error
  // and with no mismatch.
  void migrate_and_verify() {
    auto prepared = prepare();
    ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
    auto final_run = tool(run_args(state_, {"--final", "--yes", "--final-observation", "0"}));
    ASSERT_EQ(final_run.status, 0) << final_run.out << final_run.err;
    auto summary = run_summary_of(final_run.out);
    ASSERT_TRUE(summary) << final_run.out;
    EXPECT_EQ(summary->status, "ok") << final_run.out;
    auto verified = tool(verify_full_args());
    ASSERT_EQ(verified.status, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find(", 0 mismatches, "), std::string::npos) << verified.out;
  }

  // Opens the version 1 target read-only as `target_`.
  void open_target() {
    v1::store::sqlite::SqliteSettings settings;
    settings.path = target_store_.string();
    settings.pool_workers = 2;
    auto opened = v1::store::sqlite::SqliteStore::open_read_only(settings);
    ASSERT_TRUE(opened) << opened.error();
    target_.emplace(v1::store::Store(*opened));
  }

  std::optional<source_v1::SourceV1> target_;
};

// A user Sieve setting that disables the comparator of index 5 (named
// "comparator-dorovoz" in version 0.16, "comparator-elbonia" in version 1)
// keeps it disabled.
TEST_F(DataFidelity, ASieveCapabilityDisabledStaysDisabled) {
  {
    auto store = open_sample();
    ASSERT_TRUE(store);
    const vs::Registry registry(*store);
    const auto kind = v016::registry::ObjectType::parse("SieveUserInterpreter");
    ASSERT_TRUE(kind);
    auto object = v016::registry::json::deserialize_object(
        *kind, Json::parse(R"({"disableCapabilities": {"comparator-dorovoz": true, "vacation": true}})"));
    ASSERT_TRUE(object) << object.error().text();
    auto written = registry.write(vs::RegistryWrite::Insert{std::move(*object), std::nullopt});
    ASSERT_TRUE(written) << written.error().to_string();
  }
  migrate_and_verify();
  if (HasFatalFailure()) return;

  open_target();
  ASSERT_TRUE(target_);
  auto& target = target_;
  auto objects = target->registry_objects(100);
  ASSERT_TRUE(objects) << objects.error().to_string();
  auto found = std::find_if(objects->begin(), objects->end(),
                            [](const model::RegistryObject& o) { return o.kind == "x:SieveUserInterpreter"; });
  ASSERT_NE(found, objects->end());
  const Json* disabled = platform::json::find(found->body, "disableCapabilities");
  ASSERT_NE(disabled, nullptr) << found->body.dump();
  EXPECT_EQ(*disabled, Json::parse(R"({"comparator-elbonia": true, "vacation": true})")) << found->body.dump();
}

// Messages whose thread names are longer than the 15 bytes a thread key
// holds inline: the import keeps the name's own length byte in the stored
// key, and the messages arrive byte for byte with their threads.
TEST_F(DataFidelity, LongSubjectsThroughImportMigrationAndReadBack) {
  auto manifest = sample_store::read_manifest(sample_);
  ASSERT_TRUE(manifest) << manifest.error();
  const sample_store::ManifestAccount& account = manifest->accounts.front();
  struct Imported {
    std::string subject;
    uint8_t length_byte;
    std::string bytes;
    uint32_t document = 0;
    uint32_t thread = 0;
  };
  std::vector<Imported> imported = {
      {std::string(16, 's'), 0x10, {}},
      {std::string(300, 'l'), 0xFF, {}},
      {"Re: " + std::string(300, 'l'), 0xFF, {}},
  };
  {
    auto store = open_sample();
    ASSERT_TRUE(store);
    const auto blobs = vs::blob::BlobStore::over(*store);
    sample_store::AccountMail mail;
    for (const auto& m : account.messages) mail.next_document = std::max(mail.next_document, m.id + 1);
    mail.next_uid[0] = 1000;
    mail.next_thread = 1000;
    mail.next_change = 1000;
    vs::WriteBatch batch;
    batch.with_account_id(account.id);
    for (std::size_t i = 0; i < imported.size(); ++i) {
      auto& m = imported[i];
      m.bytes = "From: Ann <ann@example.org>\r\nTo: " + account.address + "\r\nSubject: " + m.subject +
                "\r\nMessage-ID: <long-" + std::to_string(i) + "@example.org>\r\n"
                "Date: Mon, 2 Dec 2024 10:00:00 +0000\r\nContent-Type: text/plain\r\n\r\nBody " +
                std::to_string(i) + "\r\n";
      auto written = sample_store::write_message(blobs, batch, mail, account.id, {0}, {}, m.bytes,
                                                 1733133600 + i);
      ASSERT_TRUE(written) << written.error();
      m.document = *written;
      m.thread = mail.threads.at(v016::email::message::index::thread_keys(
                                     generic::email::mime::parse_message(m.bytes))
                                     .thread);
    }
    batch.with_collection(0).add_counter(vs::ValueClass::CollectionCounter{}, static_cast<int64_t>(imported.size()));
    auto committed = store->commit(batch);
    ASSERT_TRUE(committed) << committed.error().to_string();

    // The stored threading keys: account, collection 0, field 90, the
    // name's length byte, the 15 hash bytes, the document.
    for (const auto& m : imported) {
      SCOPED_TRACE(m.subject.size());
      const auto hashed = v016::email::message::index::hashed_text(std::string_view(m.subject).substr(
          m.subject.starts_with("Re: ") ? 4 : 0));
      vs::Bytes key;
      for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<uint8_t>(account.id >> shift));
      key.push_back(0);
      key.push_back(90);
      key.push_back(m.length_byte);
      key.insert(key.end(), hashed.begin() + 1, hashed.end());
      for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<uint8_t>(m.document >> shift));
      auto value = store->get_bytes(vs::RawKey{'p', key});
      ASSERT_TRUE(value) << value.error().to_string();
      ASSERT_TRUE(*value) << "no threading entry under the key with length byte " << int{m.length_byte};
      ASSERT_GE((*value)->size(), 4u);
      uint32_t thread = 0;
      for (std::size_t b = 0; b < 4; ++b) thread = (thread << 8) | (*value)->at(b);
      EXPECT_EQ(thread, m.thread);
    }
  }
  EXPECT_NE(imported[0].thread, imported[1].thread);
  EXPECT_EQ(imported[1].thread, imported[2].thread);

  migrate_and_verify();
  if (HasFatalFailure()) return;
  open_target();
  ASSERT_TRUE(target_);
  auto& target = target_;
  std::map<uint32_t, source_v1::records::EmailRecord> emails;
  std::optional<std::vector<uint8_t>> after;
  do {
    auto page = target->scan_records(account.id, model::Collection::Email, after, 100);
    ASSERT_TRUE(page) << page.error().to_string();
    ASSERT_TRUE(page->items.empty()) << page->items.front().message;
    for (const auto& object : page->batch.objects) {
      const auto* record = object.get_if<source_v1::records::EmailRecord>();
      ASSERT_NE(record, nullptr);
      emails.emplace(object.document_id, *record);
    }
    after = std::move(page->next);
  } while (after);
  for (const auto& m : imported) {
    SCOPED_TRACE(m.subject.size());
    ASSERT_TRUE(emails.contains(m.document));
    const auto& got = emails.at(m.document);
    EXPECT_EQ(got.thread_id, m.thread);
    model::BlobHash hash{};
    std::copy(got.blob_hash.begin(), got.blob_hash.end(), hash.begin());
    auto blob = target->read_blob(hash);
    ASSERT_TRUE(blob) << blob.error().to_string();
    ASSERT_TRUE(*blob && **blob);
    const auto& bytes = ***blob;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), m.bytes);
  }
}

// Both spam model blobs of the version 0.16 store: the final run copies them
// and checks them through the version 1 reader with no mismatch, and the
// target holds the values the version 0.16 store decodes to.
TEST_F(DataFidelity, SpamModelBlobsArriveDecodedAlike) {
  namespace t = source_v016::testing;
  // A classifier model of variant 1 (weights {1, 2}, indicator weights {3}).
  std::vector<uint8_t> classifier;
  {
    t::ArchiveBuilder b;
    auto words = [&](std::vector<uint32_t> v) {
      return b.list(v.size(), 4, 4, [v](std::size_t i) -> t::Filler { return [v, i](t::Rec& r) { r.u32(0, v[i]); }; });
    };
    const t::ListRef first = words({1, 2});
    const t::ListRef second = words({3});
    t::Rec root = b.root(32, 8);
    root.u8(0, 1);
    root.list(4, first);
    root.list(12, second);
    root.u32(20, 0x3F800000);
    root.u64(24, 77);
    b.append(root);
    classifier = b.bytes;
  }
  // Training data of variant 0: one optimiser state with one pair, one
  // sample in each list.
  std::vector<uint8_t> training;
  {
    t::ArchiveBuilder b;
    const t::ListRef pairs = b.list(1, 16, 8, [](std::size_t) -> t::Filler {
      return [](t::Rec& r) {
        r.u32(0, 5);
        r.u64(8, 6);
      };
    });
    const std::size_t record = b.boxed(56, 8, [&](t::Rec& r) {
      for (std::size_t i = 0; i < 32; ++i) r.u8(i, static_cast<uint8_t>(i + 1));
      r.list(32, pairs);
      r.u32(40, 9);
      r.u64(48, 10);
    });
    auto samples = [&](uint8_t fill) {
      return b.list(1, 36, 4, [=](std::size_t) -> t::Filler {
        return [=](t::Rec& r) {
          for (std::size_t i = 0; i < 36; ++i) r.u8(i, fill);
        };
      });
    };
    const t::ListRef s1 = samples(0xA1);
    const t::ListRef s2 = samples(0xB2);
    t::Rec root = b.root(48, 8);
    root.u8(0, 0);
    root.rel(4, record);
    root.list(8, s1);
    root.u64(16, 21);
    root.list(24, s2);
    root.u64(32, 22);
    root.u64(40, 23);
    b.append(root);
    training = b.bytes;
  }
  const vs::Bytes classifier_value = vs::Archive::pack(classifier, 0xA0);
  const vs::Bytes training_value = vs::Archive::pack(training, 0xA0);
  auto expected_classifier = source_v016::decode_spam_classifier_model(classifier_value);
  ASSERT_TRUE(expected_classifier) << expected_classifier.error().to_string();
  auto expected_training = source_v016::decode_spam_training_data(training_value);
  ASSERT_TRUE(expected_training) << expected_training.error().to_string();
  {
    auto store = open_sample();
    ASSERT_TRUE(store);
    const auto blobs = vs::blob::BlobStore::over(*store);
    for (auto [key, value] : {std::pair<std::string_view, const vs::Bytes*>{"TARNWICK_SPAM_TRAIN_DATA.lz4", &training_value},
                              {"TARNWICK_SPAM_CLASSIFIER_MODEL.lz4", &classifier_value}}) {
      auto put = blobs.put_blob(vs::ByteView(reinterpret_cast<const uint8_t*>(key.data()), key.size()), *value,
                                vs::blob::CompressionAlgo::None);
      ASSERT_TRUE(put) << put.error().to_string();
    }
  }
  migrate_and_verify();
  if (HasFatalFailure()) return;

  open_target();
  ASSERT_TRUE(target_);
  auto page = target_->global_data(model::GlobalGroup::SpamModel, std::nullopt, 10);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_TRUE(page->items.empty());
  const auto& models = std::get<std::vector<model::SpamModel>>(page->records);
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0], *expected_training);
  EXPECT_EQ(models[1], *expected_classifier);
  const auto* ccfh = std::get_if<model::SpamFtrlCcfh>(&std::get<model::SpamClassifierModel>(models[1].value).value);
  ASSERT_NE(ccfh, nullptr);
  EXPECT_EQ(ccfh->weights, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(ccfh->indicator_weights, (std::vector<uint32_t>{3}));
}

}  // namespace
}  // namespace migrate::e2e
