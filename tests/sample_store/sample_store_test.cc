// The sample-store generator: a sample opens with the v0.16 source and holds
// the asked counts, seeds decide every stored key and value, the usage
// errors, and the output folder rules.
#include "sample_store/sample_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "generic/email/mime/parser.h"
#include "sample_store/sample_manifest.h"
#include "source_v016/open.h"
#include "source_v016/records_mail.h"
#include "source_v016/source_v016.h"
#include "support/temp_dir.h"

namespace sample_store {
namespace {

namespace fs = std::filesystem;

SampleOptions small_sample(const fs::path& out, uint64_t seed) {
  SampleOptions o;
  o.out = out;
  o.seed = seed;
  o.accounts = 2;
  o.messages = 6;
  o.calendars = 2;
  o.events = 5;
  o.address_books = 1;
  o.contacts = 4;
  o.sieve = 3;
  return o;
}

// Every row of every table of the SQLite file, as "table|column|column..."
// texts with the bytes in hex, sorted.
std::vector<std::string> sample_rows(const fs::path& db) {
  sqlite3* handle = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::string> tables;
  std::vector<std::string> rows;
  sqlite3_stmt* list = nullptr;
  sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &list, nullptr);
  while (sqlite3_step(list) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  sqlite3_finalize(list);
  for (const auto& table : tables) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(handle, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row = table;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s, c));
        row += '|';
        static constexpr char kHexDigits[] = "0123456789abcdef";
        for (int i = 0; i < sqlite3_column_bytes(s, c); ++i) {
          row += kHexDigits[bytes[i] >> 4];
          row += kHexDigits[bytes[i] & 15];
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(handle);
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(SampleStore, ASampleOpensWithTheSourceWithTheAskedCounts) {
  tw::testing::TempDir dir;
  const SampleOptions o = small_sample(dir / "sample", 42);
  auto counts = write_sample(o);
  ASSERT_TRUE(counts) << counts.error();
  EXPECT_EQ(counts_text(*counts),
            "domains: 2\naccounts: 2\ngroups: 1\nmailboxes: 16\nidentities: 4\nmessages: 12\ncalendars: 4\n"
            "events: 20\naddress books: 2\ncontacts: 8\nsieve scripts: 6\n");

  auto config = source_v016::read_store_definition((dir / "sample" / "source.json").string());
  ASSERT_TRUE(config) << config.error();
  auto source = source_v016::SourceV016::open(*config);
  ASSERT_TRUE(source) << source.error();

  auto settings = (*source)->registry_objects(100);
  ASSERT_TRUE(settings) << settings.error().message();
  std::map<std::string, int> kinds;
  for (const auto& object : *settings) ++kinds[object.kind];
  EXPECT_EQ(kinds["Domain"], 2);
  EXPECT_EQ(kinds["Account"], 3) << "two users and a group";
  EXPECT_EQ(kinds["SystemSettings"], 1);
  EXPECT_EQ(kinds["AccountSettings"], 1);

  auto accounts = (*source)->accounts();
  ASSERT_TRUE(accounts) << accounts.error().message();
  ASSERT_EQ(accounts->size(), 3u);
  int users = 0;
  for (const auto& account : *accounts) {
    auto first = (*source)->scan_records(account.account_id, model::Collection::Mailbox, std::nullopt, 100);
    ASSERT_TRUE(first) << first.error().message();
    if (first->batch.objects.empty()) continue;  // the group holds no data
    ++users;
    EXPECT_GT(account.change_position, 0u) << "the writes are in the change log";
    const std::pair<model::Collection, std::size_t> expected[] = {
        {model::Collection::Mailbox, 8},     {model::Collection::Identity, 2},
        {model::Collection::SieveScript, 3}, {model::Collection::Calendar, 2},
        {model::Collection::CalendarEvent, 10}, {model::Collection::AddressBook, 1},
        {model::Collection::ContactCard, 4},  {model::Collection::Email, 6},
    };
    for (const auto& [collection, count] : expected) {
      SCOPED_TRACE(std::string(model::collection_name(collection)));
      auto page = (*source)->scan_records(account.account_id, collection, std::nullopt, 100);
      ASSERT_TRUE(page) << page.error().message();
      EXPECT_EQ(page->batch.objects.size(), count);
      EXPECT_TRUE(page->items.empty()) << "every record decodes";
      // Every document is in the change log, where the source looks for
      // the collection's changes.
      auto changes = (*source)->changes_since(account.account_id, collection, 0);
      ASSERT_TRUE(changes) << changes.error().message();
      ASSERT_TRUE(changes->has_value());
      EXPECT_EQ((*changes)->inserted.size() + (*changes)->updated.size(), count);
    }
    auto counters = (*source)->account_counters(account.account_id);
    ASSERT_TRUE(counters) << counters.error().message();
    EXPECT_EQ(counters->collection_counters[static_cast<int>(model::Collection::Mailbox)], 8u);
    EXPECT_EQ(counters->collection_counters[static_cast<int>(model::Collection::CalendarEvent)], 10u);
    EXPECT_EQ(counters->collection_counters[static_cast<int>(model::Collection::Email)], 6u);
    EXPECT_GT(counters->change_counter, 0u);
    auto pointers = (*source)->account_pointers(account.account_id);
    ASSERT_TRUE(pointers) << pointers.error().message();
    EXPECT_EQ(pointers->active_script, std::optional<std::optional<uint32_t>>(0u));
    EXPECT_EQ(pointers->default_calendar, std::optional<std::optional<uint32_t>>(0u));

    // A Sieve blob holds the script text only.
    auto scripts = (*source)->scan_records(account.account_id, model::Collection::SieveScript, std::nullopt, 10);
    ASSERT_TRUE(scripts && !scripts->batch.objects.empty());
    ASSERT_TRUE(scripts->batch.objects[0].blob);
    auto blob = (*source)->read_blob(*scripts->batch.objects[0].blob);
    ASSERT_TRUE(blob && *blob) << "the script's blob is stored";
    const std::string text((**blob)->begin(), (**blob)->end());
    EXPECT_TRUE(text.starts_with("require [\"fileinto\"];")) << text;
    EXPECT_TRUE(text.ends_with("}\r\n")) << text;

    // Every message's blob is stored whole and parses into the message it
    // was imported as.
    auto emails = (*source)->scan_records(account.account_id, model::Collection::Email, std::nullopt, 100);
    ASSERT_TRUE(emails) << emails.error().message();
    std::set<uint32_t> threads;
    for (const auto& object : emails->batch.objects) {
      ASSERT_TRUE(object.blob);
      auto bytes = (*source)->read_blob(*object.blob);
      ASSERT_TRUE(bytes && *bytes) << "the blob of message " << object.document_id;
      std::string raw((**bytes)->begin(), (**bytes)->end());
      EXPECT_EQ(raw.size(), object.blob_size);
      const auto parsed = generic::email::mime::parse_message(std::move(raw));
      EXPECT_GT(parsed.parts.size(), 0u);
      bool has_subject = false;
      for (const auto& h : parsed.parts[0].headers) has_subject |= h.raw_name == "Subject";
      EXPECT_TRUE(has_subject) << "message " << object.document_id;
      const auto& email = std::get<source_v016::records::Email>(object.value);
      EXPECT_FALSE(email.mailboxes.empty());
      threads.insert(email.thread_id);
    }
    EXPECT_GT(threads.size(), 1u) << "messages thread by subject";
  }
  EXPECT_EQ(users, 2);
}

TEST(SampleStore, TheSeedDecidesEveryKeyAndValue) {
  tw::testing::TempDir dir;
  std::vector<std::vector<std::string>> rows;
  for (auto [name, seed] : {std::pair{"a", 5u}, {"b", 5u}, {"c", 6u}}) {
    auto counts = write_sample(small_sample(dir / name, seed));
    ASSERT_TRUE(counts) << counts.error();
    rows.push_back(sample_rows(dir / name / "v016.sqlite"));
  }
  ASSERT_FALSE(rows[0].empty());
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_NE(rows[0], rows[2]);
}

// What the source reads of an account's mail: its messages by document id
// and its change position.
struct SampleMailView {
  std::map<uint32_t, source_v016::records::Email> emails;
  uint64_t change_position = 0;
  uint64_t email_counter = 0;
};

std::map<uint32_t, SampleMailView> sample_mail(const fs::path& out) {
  std::map<uint32_t, SampleMailView> views;
  auto config = source_v016::read_store_definition((out / "source.json").string());
  EXPECT_TRUE(config);
  if (!config) return views;
  auto source = source_v016::SourceV016::open(*config);
  EXPECT_TRUE(source);
  if (!source) return views;
  auto accounts = (*source)->accounts();
  EXPECT_TRUE(accounts);
  if (!accounts) return views;
  for (const auto& account : *accounts) {
    auto page = (*source)->scan_records(account.account_id, model::Collection::Email, std::nullopt, 1000);
    EXPECT_TRUE(page && page->items.empty()) << "every message decodes";
    if (!page || page->batch.objects.empty()) continue;
    SampleMailView& view = views[account.account_id];
    view.change_position = account.change_position;
    for (const auto& object : page->batch.objects) {
      view.emails[object.document_id] = std::get<source_v016::records::Email>(object.value);
      auto blob = (*source)->read_blob(object.blob.value_or(model::BlobHash{}));
      EXPECT_TRUE(blob && *blob) << "the blob of message " << object.document_id;
    }
    auto counters = (*source)->account_counters(account.account_id);
    EXPECT_TRUE(counters);
    if (counters) view.email_counter = counters->collection_counters[static_cast<int>(model::Collection::Email)].value_or(0);
  }
  return views;
}

TEST(SampleStore, AddingGrowsTheMessagesAndTheChangeLog) {
  tw::testing::TempDir dir;
  const SampleOptions o = small_sample(dir / "sample", 11);
  ASSERT_TRUE(write_sample(o));
  const auto before = sample_mail(dir / "sample");
  ASSERT_EQ(before.size(), 2u);

  SampleOptions add = o;
  add.seed = 12;
  add.add = 4;
  auto added = write_sample(add);
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->messages, 8u);
  const auto after = sample_mail(dir / "sample");
  ASSERT_EQ(after.size(), 2u);
  std::size_t changed_keywords = 0;
  for (const auto& [account, view] : after) {
    SCOPED_TRACE(account);
    const SampleMailView& old = before.at(account);
    EXPECT_EQ(view.emails.size(), 10u);
    EXPECT_EQ(view.email_counter, 10u);
    EXPECT_GT(view.change_position, old.change_position) << "the additions are in the change log";
    std::set<std::pair<uint32_t, uint32_t>> uids;
    for (const auto& [id, email] : view.emails) {
      for (const auto& entry : email.mailboxes) EXPECT_TRUE(uids.insert(entry).second) << "UID reused in a mailbox";
      if (id < 6) {
        EXPECT_EQ(email.thread_id, old.emails.at(id).thread_id);
        if (email.keywords != old.emails.at(id).keywords) {
          ++changed_keywords;
          EXPECT_GT(email.change_id, old.emails.at(id).change_id);
        }
      }
    }
  }
  EXPECT_GT(changed_keywords, 0u);

  add.out = dir / "none";
  auto missing = write_sample(add);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (dir / "none").string() + " holds no sample");
}

TEST(SampleStore, UsageErrorsNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--seed", "1"}, "missing option --out"},
      {{"--out", "d"}, "missing option --seed"},
      {{"--out", "d", "--seed", "x1"}, "invalid value for --seed: \"x1\""},
      {{"--out", "d", "--seed", "1", "--accounts", "-1"}, "invalid value for --accounts: \"-1\""},
      {{"--out", "d", "--seed", "1", "--events", "1e3"}, "invalid value for --events: \"1e3\""},
      {{"--out", "d", "--seed", "1", "--contacts"}, "--contacts needs a value"},
      {{"--out", "d", "--seed", "1", "--colour", "2"}, "unknown option --colour"},
      {{"--out", "d", "--seed", "1", "extra"}, "unexpected argument \"extra\""},
      {{"--out", "d", "--seed", "1", "--add", "2", "--import", "m"}, "--import cannot be combined with --add"},
      {{"--out", "d", "--seed", "1", "--accounts", "0", "--import", "m"}, "--import needs at least one account"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto parsed = parse_sample_arguments(c.args);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message, c.error);
    EXPECT_EQ(run_sample_store(c.args), 2);
  }
  auto parsed = parse_sample_arguments({"--out", "d", "--seed", "18446744073709551615", "--address-books", "4",
                                        "--sieve", "0"});
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->seed, UINT64_MAX);
  EXPECT_EQ(parsed->address_books, 4u);
  EXPECT_EQ(parsed->sieve, 0u);
  EXPECT_EQ(parsed->accounts, SampleOptions{}.accounts);
}

TEST(SampleStore, ANonEmptyFolderIsRefusedAndAFailedRunLeavesNothing) {
  tw::testing::TempDir dir;
  fs::create_directory(dir / "full");
  std::ofstream(dir / "full" / "keep.txt") << "mine";
  auto refused = write_sample(small_sample(dir / "full", 1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the output folder " + (dir / "full").string() + " is not empty");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "full"), fs::directory_iterator()), 1);

  // SQLite cannot create a database past its longest path: the run fails
  // after it made its folder and removes what it made, the folder it
  // created or the files it wrote into an empty one.
  const fs::path deep = dir / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
  fs::create_directories(deep);
  SampleOptions too_deep = small_sample(deep / "new", 1);
  auto failed = write_sample(too_deep);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("cannot create " + (deep / "new" / "v016.sqlite").string())) << failed.error();
  EXPECT_FALSE(fs::exists(deep / "new"));
  fs::create_directory(deep / "empty");
  too_deep.out = deep / "empty";
  ASSERT_FALSE(write_sample(too_deep));
  EXPECT_TRUE(fs::exists(deep / "empty"));
  EXPECT_TRUE(fs::is_empty(deep / "empty"));
}

TEST(SampleStore, HelpPrintsTheUsageWithCountsPerAccount) {
  auto parsed = parse_sample_arguments({"--help"});
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_TRUE(parsed->help);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_sample_store({"--help"}), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(out.starts_with("usage: tarnwick-sample-store --out DIR --seed N")) << out;
  for (const char* line : {"--messages N       messages per account", "--events N         events per calendar",
                           "--contacts N       contacts per address book", "--import DIR"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line;
  }
}

// Imported files become messages of the first account's Inbox, byte for
// byte, in name order after the generated ones, and the manifest notes them.
TEST(SampleStore, ImportedFilesAreMessagesOfTheFirstInbox) {
  tw::testing::TempDir dir;
  fs::create_directory(dir / "mail");
  const std::map<std::string, std::string> files = {
      {"b.eml", "From: b@example.org\nSubject: second\n\nbody b\n"},
      {"a.eml", "From: a@example.org\r\nSubject: first\r\n\r\nbody a\r\n"},
  };
  for (const auto& [name, bytes] : files) std::ofstream(dir / "mail" / name, std::ios::binary) << bytes;
  fs::create_directory(dir / "mail" / "sub");  // not a file: skipped
  SampleOptions o = small_sample(dir / "sample", 7);
  o.import = dir / "mail";
  auto counts = write_sample(o);
  ASSERT_TRUE(counts) << counts.error();
  EXPECT_EQ(counts->messages, 14u) << "6 per account and 2 imported";

  auto manifest = read_manifest(dir / "sample");
  ASSERT_TRUE(manifest) << manifest.error();
  const auto& first = manifest->accounts.front();
  ASSERT_EQ(first.messages.size(), 8u);
  EXPECT_EQ(manifest->accounts.back().messages.size(), 6u);

  auto config = source_v016::read_store_definition((dir / "sample" / "source.json").string());
  ASSERT_TRUE(config) << config.error();
  auto source = source_v016::SourceV016::open(*config);
  ASSERT_TRUE(source) << source.error();
  auto page = (*source)->scan_records(first.id, model::Collection::Email, std::nullopt, 100);
  ASSERT_TRUE(page) << page.error().message();
  ASSERT_EQ(page->batch.objects.size(), 8u);
  std::vector<std::string> imported;
  for (const auto& object : page->batch.objects) {
    const auto& email = std::get<source_v016::records::Email>(object.value);
    if (email.document_id < 6) continue;
    ASSERT_EQ(email.mailboxes.size(), 1u);
    for (const auto& [mailbox, uid] : email.mailboxes) EXPECT_EQ(mailbox, 0u) << "the Inbox";
    auto blob = (*source)->read_blob(email.blob_hash);
    ASSERT_TRUE(blob && *blob && **blob);
    imported.emplace_back((**blob)->begin(), (**blob)->end());
    EXPECT_EQ(first.messages[email.document_id].size, imported.back().size());
  }
  EXPECT_EQ(imported, (std::vector<std::string>{files.at("a.eml"), files.at("b.eml")}));

  o.out = dir / "other";
  o.import = dir / "none";
  auto missing = write_sample(o);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (dir / "none").string() + " is not a folder");
  EXPECT_FALSE(fs::exists(dir / "other")) << "nothing is made before the folder is read";
}

}  // namespace
}  // namespace sample_store
