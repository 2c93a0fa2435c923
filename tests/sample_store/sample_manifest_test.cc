// The sample manifest: its JSON form, and that it tells what the store holds
// after a new sample and after an addition.
#include "sample_store/sample_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "model/blob.h"
#include "platform/json/json.h"
#include "sample_store/sample_store.h"
#include "source_v016/open.h"
#include "source_v016/records_mail.h"
#include "source_v016/source_v016.h"
#include "support/temp_dir.h"

namespace sample_store {
namespace {

namespace fs = std::filesystem;

TEST(SampleManifest, JsonRoundTripAndInvalidValues) {
  SampleManifest m;
  m.settings = {{"Domain", 7, R"({"name":"example.org"})"}};
  ManifestAccount a;
  a.id = 3;
  a.name = "alice";
  a.address = "alice@example.org";
  a.mailboxes = {{0, "Inbox", std::nullopt, "inbox"}, {5, "2024", std::nullopt, std::nullopt}};
  a.identities = {{0, "Sample alice", "alice@example.org"}};
  a.messages = {{4, std::string(64, 'a'), 1234, {"$flagged", "$seen"}, {0, 5}}};
  a.scripts = {{1, "vacation", std::string(64, 'b'), 80, true}};
  a.active_script = 0;
  a.calendars = {{0, "default", "Personal", std::nullopt}};
  a.events = {{2, 0, "x.ics", "x"}};
  a.address_books = {{0, "default", "Contacts", std::nullopt}};
  a.cards = {{1, 0, "card-1.vcf", "a@example.com"}};
  m.accounts = {a, ManifestAccount{}};
  auto back = manifest_from_json(manifest_to_json(m));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, m);

  for (const char* text : {R"({"accounts":[]})", R"({"settings":[],"accounts":[{"id":"x"}]})", "[]"}) {
    auto bad = manifest_from_json(*platform::json::parse(text));
    ASSERT_FALSE(bad) << text;
    EXPECT_TRUE(bad.error().starts_with("the sample manifest is invalid: ")) << bad.error();
  }
}

// The messages of each account as the v0.16 source reads them.
std::map<uint32_t, std::vector<source_v016::records::Email>> manifest_check_mail(const fs::path& out) {
  std::map<uint32_t, std::vector<source_v016::records::Email>> mail;
  auto config = source_v016::read_store_definition((out / "source.json").string());
  EXPECT_TRUE(config);
  if (!config) return mail;
  auto source = source_v016::SourceV016::open(*config);
  EXPECT_TRUE(source);
  if (!source) return mail;
  auto accounts = (*source)->accounts();
  EXPECT_TRUE(accounts);
  if (!accounts) return mail;
  for (const auto& account : *accounts) {
    auto page = (*source)->scan_records(account.account_id, model::Collection::Email, std::nullopt, 1000);
    EXPECT_TRUE(page);
    if (!page || page->batch.objects.empty()) continue;
    for (const auto& object : page->batch.objects) {
      mail[account.account_id].push_back(std::get<source_v016::records::Email>(object.value));
    }
  }
  return mail;
}

void expect_manifest_tells_the_mail(const fs::path& out) {
  auto manifest = read_manifest(out);
  ASSERT_TRUE(manifest) << manifest.error();
  const auto mail = manifest_check_mail(out);
  ASSERT_EQ(manifest->accounts.size(), mail.size());
  for (const auto& account : manifest->accounts) {
    SCOPED_TRACE(account.name);
    ASSERT_TRUE(mail.contains(account.id));
    const auto& stored = mail.at(account.id);
    ASSERT_EQ(account.messages.size(), stored.size());
    for (const auto& email : stored) {
      auto noted = std::find_if(account.messages.begin(), account.messages.end(),
                                [&](const ManifestMessage& m) { return m.id == email.document_id; });
      ASSERT_NE(noted, account.messages.end()) << email.document_id;
      EXPECT_EQ(noted->blake3, model::blob_hash_hex(email.blob_hash));
      EXPECT_EQ(noted->size, email.size);
      auto keywords = email.keywords;
      std::sort(keywords.begin(), keywords.end());
      EXPECT_EQ(noted->keywords, keywords) << email.document_id;
      std::vector<uint32_t> mailboxes;
      for (const auto& [mailbox, uid] : email.mailboxes) mailboxes.push_back(mailbox);
      EXPECT_EQ(noted->mailboxes, mailboxes);
    }
  }
}

TEST(SampleManifest, TellsWhatANewSampleAndAnAdditionWrote) {
  tw::testing::TempDir dir;
  SampleOptions o;
  o.out = dir / "sample";
  o.seed = 21;
  o.accounts = 2;
  o.messages = 8;
  o.calendars = 1;
  o.events = 2;
  o.contacts = 3;
  o.sieve = 2;
  auto counts = write_sample(o);
  ASSERT_TRUE(counts) << counts.error();
  auto manifest = read_manifest(o.out);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->settings.size(), counts->domains + counts->accounts + counts->groups + 2);
  ASSERT_EQ(manifest->accounts.size(), counts->accounts);
  EXPECT_LT(manifest->accounts[0].id, manifest->accounts[1].id);
  std::size_t mailboxes = 0, identities = 0, events = 0, cards = 0, scripts = 0;
  for (const auto& a : manifest->accounts) {
    mailboxes += a.mailboxes.size();
    identities += a.identities.size();
    events += a.events.size();
    cards += a.cards.size();
    scripts += a.scripts.size();
    EXPECT_EQ(a.active_script, 0u);
    EXPECT_EQ(a.default_calendar, 0u);
    EXPECT_EQ(a.default_address_book, 0u);
  }
  EXPECT_EQ(mailboxes, counts->mailboxes);
  EXPECT_EQ(identities, counts->identities);
  EXPECT_EQ(events, counts->events);
  EXPECT_EQ(cards, counts->contacts);
  EXPECT_EQ(scripts, counts->sieve_scripts);
  expect_manifest_tells_the_mail(o.out);

  SampleOptions add = o;
  add.seed = 22;
  add.add = 3;
  ASSERT_TRUE(write_sample(add));
  auto grown = read_manifest(o.out);
  ASSERT_TRUE(grown) << grown.error();
  EXPECT_EQ(grown->accounts[0].messages.size(), 11u);
  EXPECT_EQ(grown->settings, manifest->settings);
  expect_manifest_tells_the_mail(o.out);
}

}  // namespace
}  // namespace sample_store
