#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/hash/blake3.h"
#include "source_v016/records_sieve.h"
#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/write_context.h"
#include "target_v1/writer_target.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/email/index_items.h"
#include "v1/sieve/program.h"
#include "v1/store/archive_access.h"
#include "v1/store/index_key.h"
#include "v1/store/subspace.h"
#include "v1/store/value_key.h"

namespace target_v1::mail {
namespace {

using tw::testing::TempDir;
namespace records = source_v016::records;

constexpr uint32_t kSieveAccount = 3;

struct SieveTarget {
  TempDir dir;
  v1::store::Store store = test_support::store_with_tables(dir.path() / "v1.sqlite");
  v1::common::Server server;
  model::KeptBlobs kept;
  std::vector<model::ReportItem> items;

  SieveTarget() {
    // Every settings area at its default; the data store keeps the blobs.
    v1::store::build::StoreSet stores{std::nullopt, {}, std::nullopt, v1::store::Registry(store, {}),
                                      store,        v1::store::BlobStore(store), std::nullopt, std::nullopt};
    server.core = std::make_shared<v1::common::Core>(
        v1::common::Core{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, std::move(stores)});
  }
  writer::WriteContext context(uint8_t existing = 0) {
    return writer::WriteContext{store, server, std::nullopt, {}, kSieveAccount, existing, kept, items};
  }
  model::BlobHash put_text(const std::string& text) {
    const auto digest = platform::hash::blake3(text);
    model::BlobHash hash{};
    std::copy(digest.begin(), digest.end(), hash.begin());
    auto put = server.core->storage.blob->put_blob(
        v1::store::ByteView(hash.data(), hash.size()),
        v1::store::ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()), server.core->blob.email);
    EXPECT_TRUE(put);
    return hash;
  }
  std::optional<v1::store::Archive> record(uint32_t id) {
    auto got = store.get_archive(v1::store::ValueKey{kSieveAccount, 5, id, v1::store::Property{50}});
    EXPECT_TRUE(got);
    return got ? std::move(*got) : std::nullopt;
  }
  bool blob_stored(const v1::store::BlobHash& hash) {
    auto e = store.exists(v1::store::ValueKey{kSieveAccount, 0, 0,
                                              v1::store::BlobLink{hash, v1::store::BlobLink::Target::None, 0}});
    return e && *e;
  }
};

model::SourceObject script_object(uint32_t id, std::string name, const model::BlobHash& hash, uint32_t size) {
  records::SieveScript s;
  s.document_id = id;
  s.name = std::move(name);
  s.blob_hash = hash;
  s.size = size;
  return model::SourceObject(id, true, s);
}

TEST(SieveContainer, FiveEmptySectionsPackIntoTheFortyByteHeader) {
  v1::sieve::Sieve empty;
  empty.variables = 0x0102;
  empty.match_variables = 3;
  empty.regex_slots = 0x0A0B0C0D;
  const std::vector<uint8_t> want = {'S', 'I', 'E', 'V', 1, 0, 0, 0, 0x02, 0x01, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0,   0,   0,   0,   0, 0, 0, 0, 0,    0,    0, 0, 0x0D, 0x0C, 0x0B, 0x0A,
                                     0,   0,   0,   0};
  EXPECT_EQ(v1::sieve::to_blob(empty), want);
}

TEST(SieveWriter, StoresTheCutTextCompiledWithItsBlobAndItems) {
  SieveTarget t;
  const std::string full = "keep;\r\n# trailing text past the recorded size";
  const auto source_hash = t.put_text(full);
  std::vector<model::SourceObject> objects = {script_object(4, "Main", source_hash, 7)};
  auto context = t.context();
  ASSERT_TRUE(write_sieve_scripts(context, objects)) << "";
  EXPECT_TRUE(t.items.empty());

  auto stored = t.record(4);
  ASSERT_TRUE(stored);
  auto view = v1::email::ArchivedSieveScript::view(stored->payload);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->name(), "Main");
  EXPECT_EQ(view->size(), 7u);
  const auto cut_digest = platform::hash::blake3(std::string_view(full).substr(0, 7));
  EXPECT_TRUE(std::equal(cut_digest.begin(), cut_digest.end(), view->blob_hash().begin()));
  EXPECT_TRUE(t.blob_stored(view->blob_hash()));
  auto text = t.server.core->storage.blob->get_blob(
      v1::store::ByteView(view->blob_hash().data(), 32), t.server.core->blob.keys, v1::store::BlobRange::whole());
  ASSERT_TRUE(text && *text);
  EXPECT_EQ(std::string((*text)->begin(), (*text)->end()), "keep;\r\n");
  // The program starts with its container header.
  const auto& payload = stored->payload;
  EXPECT_NE(std::search(payload.begin(), payload.end(), std::begin("SIEV"), std::begin("SIEV") + 4), payload.end());
}

// The name term is stored in lower case, and removing the script takes
// away exactly that term, so no entry of the script outlives it.
TEST(SieveWriter, RemovalTakesAwayTheLowerCaseNameTerm) {
  test_support::WriterTarget t;
  const std::string text = "keep;";
  const auto digest = platform::hash::blake3(text);
  model::BlobHash hash{};
  std::copy(digest.begin(), digest.end(), hash.begin());
  ASSERT_TRUE(t.target->write_blob(hash, std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end())));
  records::SieveScript script;
  script.document_id = 4;
  script.name = "Main";
  script.blob_hash = hash;
  script.size = 5;
  auto written = t.target->write_objects(
      test_support::kWriterAccount, test_support::batch_of(model::Collection::SieveScript, std::vector{script}),
      model::KeptBlobs{}, 0);
  ASSERT_TRUE(written) << written.error().to_string();
  EXPECT_TRUE(written->empty());
  const auto name_term = [&](std::string_view name) {
    v1::store::Bytes key;
    const v1::store::Bytes indexed(name.begin(), name.end());
    v1::store::IndexKey{test_support::kWriterAccount, 5, 13, indexed, 4}.serialize(key);
    auto found = t.target->store().backend()->exists(v1::store::kSubspaceIndex, key);
    EXPECT_TRUE(found);
    return found && *found;
  };
  EXPECT_TRUE(name_term("main"));
  EXPECT_FALSE(name_term("Main"));
  ASSERT_TRUE(t.target->delete_objects(test_support::kWriterAccount, model::Collection::SieveScript, {4}));
  EXPECT_FALSE(t.stored(model::Collection::SieveScript, 4));
  EXPECT_FALSE(name_term("main"));
}

TEST(SieveWriter, ReportsScriptsThatDoNotCompileAndMissingBlobs) {
  SieveTarget t;
  const auto bad = t.put_text("if true {");
  model::BlobHash missing{};
  missing[0] = 0xAB;
  missing[31] = 0x01;
  std::vector<model::SourceObject> objects = {script_object(1, "gone", missing, 10),
                                              script_object(2, "broken", bad, 100)};
  auto context = t.context();
  ASSERT_TRUE(write_sieve_scripts(context, objects));
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0].message,
            "sieve script blob ab00000000000000000000000000000000000000000000000000000000000001 is missing");
  EXPECT_EQ(t.items[0].category, model::ReportCategory::Failed);
  EXPECT_EQ(t.items[0].severity, model::Severity::Error);
  EXPECT_EQ(t.items[0].object, model::ReportObject::document(model::Collection::SieveScript, 1));
  EXPECT_EQ(t.items[1].message.rfind("sieve script does not compile in v1 and stays inactive until fixed: ", 0), 0u)
      << t.items[1].message;
  EXPECT_EQ(t.items[1].category, model::ReportCategory::Changed);
  EXPECT_EQ(t.items[1].severity, model::Severity::Warning);

  EXPECT_FALSE(t.record(1));
  auto stored = t.record(2);
  ASSERT_TRUE(stored);
  const auto& payload = stored->payload;
  EXPECT_EQ(std::search(payload.begin(), payload.end(), std::begin("SIEV"), std::begin("SIEV") + 4), payload.end());
}

TEST(SieveWriter, RewritesAStoredScriptAsAnUpdate) {
  SieveTarget t;
  const auto hash = t.put_text("stop;");
  std::vector<model::SourceObject> objects = {script_object(9, "Vacation", hash, 5)};
  auto first = t.context(0);
  ASSERT_TRUE(write_sieve_scripts(first, objects));
  objects = {script_object(9, "Renamed", hash, 5)};
  auto second = t.context(1);
  ASSERT_TRUE(write_sieve_scripts(second, objects));
  auto stored = t.record(9);
  ASSERT_TRUE(stored);
  auto view = v1::email::ArchivedSieveScript::view(stored->payload);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->name(), "Renamed");
}

}  // namespace
}  // namespace target_v1::mail
