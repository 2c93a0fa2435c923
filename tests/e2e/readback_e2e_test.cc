// After a whole migration, the version 1 target is read back in process
// through the v1 source adapter and compared with the generator's manifest,
// its own account of what it wrote into the sample (never a reading of the
// v0.16 store): every account, settings object, mailbox, identity, message
// (bytes and keywords), Sieve script with the active one, calendar, event,
// address book and card, and the default calendar and address book.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/migration_fixture.h"
#include "model/blob.h"
#include "model/source_types.h"
#include "platform/codec/hex.h"
#include "platform/hash/blake3.h"
#include "platform/json/json.h"
#include "sample_store/sample_manifest.h"
#include "source_v1/records.h"
#include "source_v1/records_groupware.h"
#include "source_v1/source_v1.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace migrate::e2e {
namespace {

namespace rec = source_v1::records;
using sample_store::ManifestAccount;
using sample_store::SampleManifest;
using platform::json::Json;

// The decoded record a source object carries: the one place that knows how
// a record travels in a model::SourceObject. Null when it holds another type.
template <class Record>
const Record* readback_record(const model::SourceObject& object) {
  return object.get_if<Record>();
}

// Every record of one collection of an account, by document id.
template <class Record>
std::map<uint32_t, Record> readback_collection(source_v1::SourceV1& source, uint32_t account,
                                               model::Collection collection) {
  std::map<uint32_t, Record> out;
  std::optional<std::vector<uint8_t>> after;
  do {
    auto page = source.scan_records(account, collection, after, 100);
    EXPECT_TRUE(page) << (page ? "" : page.error().to_string());
    if (!page) break;
    EXPECT_TRUE(page->items.empty()) << "a record of collection " << static_cast<int>(collection)
                                     << " did not decode: " << page->items.front().message;
    for (const auto& object : page->batch.objects) {
      const Record* record = readback_record<Record>(object);
      EXPECT_NE(record, nullptr) << "document " << object.document_id;
      if (record != nullptr) out.emplace(object.document_id, *record);
    }
    after = std::move(page->next);
  } while (after);
  return out;
}

// The BLAKE3 hash (hex) of a blob of the target; "missing" when it has none.
std::string readback_blob_hash(source_v1::SourceV1& source, const std::array<uint8_t, 32>& hash,
                               std::optional<uint64_t> prefix = std::nullopt) {
  model::BlobHash key{};
  std::copy(hash.begin(), hash.end(), key.begin());
  auto blob = source.read_blob(key);
  EXPECT_TRUE(blob) << (blob ? "" : blob.error().to_string());
  if (!blob || !*blob || !**blob) return "missing";
  const auto& bytes = ***blob;
  const std::size_t n = prefix ? std::min<std::size_t>(*prefix, bytes.size()) : bytes.size();
  return platform::codec::hex_lower(platform::hash::blake3(std::string_view(reinterpret_cast<const char*>(bytes.data()), n)));
}

// The ids of a map, and the ids a manifest list names.
template <class Record>
std::vector<uint32_t> readback_ids(const std::map<uint32_t, Record>& records) {
  std::vector<uint32_t> ids;
  for (const auto& [id, record] : records) ids.push_back(id);
  return ids;
}
template <class Item>
std::vector<uint32_t> manifest_ids(const std::vector<Item>& items) {
  std::vector<uint32_t> ids;
  for (const auto& item : items) ids.push_back(item.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

class Readback : public Migration {
 protected:
  // Prepare, a first run, messages added and keywords changed by the
  // generator, and the final run.
  void migrate_with_an_addition() {
    auto prepared = prepare();
    ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
    auto first = tool(run_args(state_));
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    auto added = generate({"--out", sample_.string(), "--seed", "64", "--add", "2"});
    ASSERT_EQ(added.status, 0) << added.err;
    auto final_run = tool(run_args(state_, {"--final", "--yes", "--final-observation", "0"}));
    ASSERT_EQ(final_run.status, 0) << final_run.out << final_run.err;
  }

  void open_target() {
    v1::store::sqlite::SqliteSettings settings;
    settings.path = target_store_.string();
    settings.pool_workers = 2;
    auto opened = v1::store::sqlite::SqliteStore::open_read_only(settings);
    ASSERT_TRUE(opened) << opened.error();
    target_.emplace(v1::store::Store(*opened));
  }

  void compare_account(const ManifestAccount& want);
  void compare_settings(const SampleManifest& manifest);

  std::optional<source_v1::SourceV1> target_;
};

void Readback::compare_account(const ManifestAccount& want) {
  SCOPED_TRACE("account " + want.name);
  auto& source = *target_;

  const auto mailboxes = readback_collection<rec::MailboxRecord>(source, want.id, model::Collection::Mailbox);
  ASSERT_EQ(readback_ids(mailboxes), manifest_ids(want.mailboxes));
  for (const auto& m : want.mailboxes) {
    const auto& got = mailboxes.at(m.id);
    EXPECT_EQ(got.name, m.name);
    EXPECT_EQ(got.role ? std::optional<std::string>(*got.role) : std::nullopt, m.role) << m.name;
  }

  const auto identities = readback_collection<rec::IdentityRecord>(source, want.id, model::Collection::Identity);
  ASSERT_EQ(readback_ids(identities), manifest_ids(want.identities));
  for (const auto& i : want.identities) {
    EXPECT_EQ(identities.at(i.id).name, i.name);
    EXPECT_EQ(identities.at(i.id).email, i.email);
  }

  const auto emails = readback_collection<rec::EmailRecord>(source, want.id, model::Collection::Email);
  ASSERT_EQ(readback_ids(emails), manifest_ids(want.messages));
  for (const auto& m : want.messages) {
    SCOPED_TRACE("message " + std::to_string(m.id));
    const auto& got = emails.at(m.id);
    EXPECT_EQ(readback_blob_hash(source, got.blob_hash), m.blake3);
    EXPECT_EQ(got.size, m.size);
    auto keywords = got.keywords;
    std::sort(keywords.begin(), keywords.end());
    EXPECT_EQ(keywords, m.keywords);
    std::vector<uint32_t> in;
    for (const auto& [mailbox, uid] : got.mailboxes) in.push_back(mailbox);
    std::sort(in.begin(), in.end());
    auto want_in = m.mailboxes;
    std::sort(want_in.begin(), want_in.end());
    EXPECT_EQ(in, want_in);
  }

  const auto scripts = readback_collection<rec::SieveScriptRecord>(source, want.id, model::Collection::SieveScript);
  ASSERT_EQ(readback_ids(scripts), manifest_ids(want.scripts));
  for (const auto& s : want.scripts) {
    const auto& got = scripts.at(s.id);
    EXPECT_EQ(got.name, s.name);
    // The target's script blob begins with the script text.
    EXPECT_EQ(readback_blob_hash(source, got.blob_hash, s.size), s.blake3) << s.name;
    EXPECT_EQ(got.vacation.has_value(), s.vacation) << s.name;
  }

  const auto calendars = readback_collection<rec::CalendarRecord>(source, want.id, model::Collection::Calendar);
  ASSERT_EQ(readback_ids(calendars), manifest_ids(want.calendars));
  for (const auto& c : want.calendars) {
    const auto& got = calendars.at(c.id);
    EXPECT_EQ(got.name, c.name);
    ASSERT_EQ(got.preferences.size(), 1u);
    EXPECT_EQ(std::optional<std::string>(got.preferences[0].name), c.display_name);
  }
  const auto events = readback_collection<rec::CalendarEventRecord>(source, want.id, model::Collection::CalendarEvent);
  ASSERT_EQ(readback_ids(events), manifest_ids(want.events));
  for (const auto& e : want.events) {
    const auto& got = events.at(e.id);
    EXPECT_EQ(got.hrefs, (std::vector<rec::ResourceName>{{e.container, e.href}}));
    EXPECT_NE(got.icalendar.find("UID:" + e.marker + "\r\n"), std::string::npos) << got.icalendar;
  }

  const auto books = readback_collection<rec::AddressBookRecord>(source, want.id, model::Collection::AddressBook);
  ASSERT_EQ(readback_ids(books), manifest_ids(want.address_books));
  for (const auto& b : want.address_books) {
    const auto& got = books.at(b.id);
    EXPECT_EQ(got.name, b.name);
    ASSERT_EQ(got.preferences.size(), 1u);
    EXPECT_EQ(std::optional<std::string>(got.preferences[0].name), b.display_name);
  }
  const auto cards = readback_collection<rec::ContactCardRecord>(source, want.id, model::Collection::ContactCard);
  ASSERT_EQ(readback_ids(cards), manifest_ids(want.cards));
  for (const auto& c : want.cards) {
    const auto& got = cards.at(c.id);
    EXPECT_EQ(got.hrefs, (std::vector<rec::ResourceName>{{c.container, c.href}}));
    EXPECT_NE(got.vcard.find(c.marker), std::string::npos) << got.vcard;
  }

  auto pointers = source.account_pointers(want.id);
  ASSERT_TRUE(pointers) << pointers.error().to_string();
  EXPECT_EQ(pointers->active_script.value_or(std::nullopt), want.active_script);
  EXPECT_EQ(pointers->default_calendar.value_or(std::nullopt), want.default_calendar);
  EXPECT_EQ(pointers->default_address_book.value_or(std::nullopt), want.default_address_book);
}

// Every settings object the generator wrote is in the target under its kind
// and id (a singleton under its kind alone), with each value the generator
// gave it, or the report says why not: a whole kind version 1 does not
// store, or a property without an equivalent.
void Readback::compare_settings(const SampleManifest& manifest) {
  auto objects = target_->registry_objects(100);
  ASSERT_TRUE(objects) << objects.error().to_string();
  auto listed = tool({"report", "--state", state_.string(), "--format", "json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  auto rows = platform::json::parse(listed.out);
  ASSERT_TRUE(rows && rows->is_array()) << listed.out;
  auto reported_dropped = [&](const std::string& object, const std::string& text) {
    return std::any_of(rows->begin(), rows->end(), [&](const Json& row) {
      return row.value("category", "") == "dropped" && row.value("object", "") == object &&
             row.value("message", "").find(text) != std::string::npos;
    });
  };
  for (const auto& setting : manifest.settings) {
    SCOPED_TRACE(setting.kind + " " + std::to_string(setting.id));
    const std::string kind = "x:" + setting.kind;
    auto found = std::find_if(objects->begin(), objects->end(), [&](const model::RegistryObject& o) {
      return o.kind == kind && (!o.id || *o.id == setting.id);
    });
    if (found == objects->end()) {
      EXPECT_TRUE(reported_dropped(setting.kind, kind + " objects are not stored by v1")) << "missing, unexplained";
      continue;
    }
    auto written = platform::json::parse(setting.json);
    ASSERT_TRUE(written && written->is_object()) << setting.json;
    for (const auto& [name, value] : written->items()) {
      const Json* got = platform::json::find(found->body, name);
      if (got == nullptr) {
        EXPECT_TRUE(reported_dropped(setting.kind, kind + " " + name + ": dropped")) << name << " missing, unexplained";
      } else {
        EXPECT_EQ(*got, value) << name;
      }
    }
  }
}

// Every zstd frame in any value of the target's SQLite file: the count of
// frames found and of those whose header names a dictionary (the frame
// header descriptor's low two bits give the size of its dictionary id). A v1
// server reads only frames without a dictionary from this program, as the
// content of its own built-in dictionaries is unknown here.
struct FrameCount {
  std::size_t frames = 0;
  std::size_t naming_a_dictionary = 0;
};

FrameCount scan_zstd_frames(const std::filesystem::path& db) {
  FrameCount count;
  sqlite3* handle = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::string> tables;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  constexpr uint8_t kMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
  for (const auto& table : tables) {
    EXPECT_EQ(sqlite3_prepare_v2(handle, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (sqlite3_column_type(stmt, c) != SQLITE_BLOB) continue;
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, c));
        const std::size_t n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
        for (std::size_t i = 0; i + 5 <= n; ++i) {
          if (!std::equal(kMagic, kMagic + 4, p + i)) continue;
          ++count.frames;
          if ((p[i + 4] & 0x03) != 0) {
            ++count.naming_a_dictionary;
            ADD_FAILURE() << "table " << table << ": a zstd frame names a dictionary";
          }
        }
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(handle);
  return count;
}

TEST_F(Readback, TheTargetHoldsWhatTheGeneratorWrote) {
  migrate_with_an_addition();
  if (HasFatalFailure()) return;
  auto manifest = sample_store::read_manifest(sample_);
  ASSERT_TRUE(manifest) << manifest.error();
  ASSERT_EQ(manifest->accounts.size(), 2u);
  for (const auto& want : manifest->accounts) EXPECT_EQ(want.messages.size(), 6u) << "4 written, 2 added";
  open_target();
  if (HasFatalFailure()) return;

  auto accounts = target_->accounts();
  ASSERT_TRUE(accounts) << accounts.error().to_string();
  // The target's accounts are the users and groups the generator wrote.
  std::set<uint64_t> ids, written;
  for (const auto& a : *accounts) ids.insert(a.account_id);
  for (const auto& s : manifest->settings) {
    if (s.kind == "Account") written.insert(s.id);
  }
  EXPECT_EQ(ids, written);
  for (const auto& want : manifest->accounts) compare_account(want);
  compare_settings(*manifest);

  const FrameCount frames = scan_zstd_frames(target_store_);
  EXPECT_GT(frames.frames, 0u) << "the sample holds values long enough to be compressed";
  EXPECT_EQ(frames.naming_a_dictionary, 0u);
}

// Real-world messages nobody on the project wrote: the e-mail samples that
// Debian ships with Python's test suite (libpython3.11-testsuite) and with
// SpamAssassin (spamassassin), installed by setup.sh and never copied into
// the repository. Each is imported as it is and once more with CRLF line
// ends, migrated, and read back from the v1 target byte for byte.
class RealWorldMail : public Readback {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    const fs::path python = "/usr/lib/python3.11/test/test_email/data";
    std::error_code ec;
    for (fs::directory_iterator it(python, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.starts_with("msg_") && name.ends_with(".txt")) files.push_back(it->path());
    }
    for (const char* name : {"sample-spam.txt", "sample-nonspam.txt"}) {
      files.push_back(fs::path("/usr/share/doc/spamassassin/examples") / name);
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 40u) << "the sample messages are missing: run setup.sh (libpython3.11-testsuite, "
                                    "spamassassin)";
    const fs::path mail = dir_ / "mail";
    fs::create_directory(mail);
    for (const auto& file : files) {
      ASSERT_TRUE(fs::is_regular_file(file)) << file << " is missing: run setup.sh";
      const std::string bytes = migration_file_text(file);
      const std::string stem = file.parent_path().filename().string() + "-" + file.filename().string();
      std::ofstream(mail / stem, std::ios::binary) << bytes;
      // The CRLF copy: every bare line feed preceded by a carriage return.
      std::string crlf;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) crlf += '\r';
        crlf += bytes[i];
      }
      std::ofstream(mail / ("crlf-" + stem), std::ios::binary) << crlf;
    }
    imported_ = 2 * files.size();
    Readback::SetUp();
  }

  std::vector<std::string> extra_sample_args() override { return {"--import", (dir_ / "mail").string()}; }

  std::size_t imported_ = 0;
};

TEST_F(RealWorldMail, EveryMessageArrivesByteForByte) {
  auto prepared = prepare();
  ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
  auto ran = tool(run_args(state_));
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  auto summary = run_summary_of(ran.out);
  ASSERT_TRUE(summary) << ran.out;
  EXPECT_EQ(stat_of(*summary, "errors"), 0u) << ran.out;

  auto manifest = sample_store::read_manifest(sample_);
  ASSERT_TRUE(manifest) << manifest.error();
  ASSERT_EQ(manifest->accounts.front().messages.size(), 4u + imported_);
  open_target();
  if (HasFatalFailure()) return;
  for (const auto& want : manifest->accounts) compare_account(want);

  auto verified = tool(verify_full_args());
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  EXPECT_NE(verified.out.find(", 0 mismatches, 0 not explained by earlier reports (ok)\n"), std::string::npos)
      << verified.out;
}

}  // namespace
}  // namespace migrate::e2e
