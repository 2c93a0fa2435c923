// Writing the sample store: the output folder, the SQLite data store, the
// settings objects, and per account its mail folders, identities, Sieve
// scripts, calendars with events and address books with cards.
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <span>
#include <string_view>
#include <system_error>
#include <variant>

#include "generic/codec/base32_custom.h"
#include "generic/email/mime/parser.h"
#include "platform/codec/fixed.h"
#include "platform/codec/hex.h"
#include "platform/hash/blake3.h"
#include "platform/json/json.h"
#include "sample_store/random.h"
#include "sample_store/sample_manifest.h"
#include "sample_store/sample_messages.h"
#include "sample_store/sample_store.h"
#include "source_v016/open.h"
#include "source_v016/records_mail.h"
#include "source_v016/source_v016.h"
#include "v016/email/message/index/import.h"
#include "v016/quillet/entry.h"
#include "v016/registry/object.h"
#include "v016/store/archive.h"
#include "v016/store/archived_groupware.h"
#include "v016/store/archived_mail.h"
#include "v016/store/blob/blob_store.h"
#include "v016/store/registry/registry.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "v016/store/write_batch.h"

namespace sample_store {
namespace {

namespace fs = std::filesystem;
namespace q = v016::quillet;
namespace vs = v016::store;
using platform::json::Json;

// Collections and principal properties of the stored layout.
constexpr uint8_t kMailboxCollection = 1;
constexpr uint8_t kIdentityCollection = 3;
constexpr uint8_t kSieveCollection = 5;
constexpr uint8_t kPrincipalCollection = 7;
constexpr uint8_t kCalendarCollection = 8;
constexpr uint8_t kEventCollection = 9;
constexpr uint8_t kAddressBookCollection = 10;
constexpr uint8_t kCardCollection = 11;
constexpr uint8_t kDefaultCalendarField = 47;
constexpr uint8_t kDefaultAddressBookField = 48;
constexpr uint8_t kActiveScriptField = 49;
constexpr uint32_t kSchemaVersion = 6;

using SampleResult = std::expected<void, std::string>;

// The seed-fixed clock: a start within the year 2024 chosen by the seed,
// one second further for every reading.
class SampleClock {
 public:
  explicit SampleClock(uint64_t seed) : now_(1704067200 + seed % (365ull * 86400)) {}
  uint64_t tick() { return now_++; }
  void start_at(uint64_t now) { now_ = now; }

 private:
  uint64_t now_;
};

std::string sample_utc_text(uint64_t unix_seconds, bool compact) {
  using namespace std::chrono;
  const sys_seconds t{seconds(unix_seconds)};
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  const auto text = compact ? fmt::runtime("{:04}{:02}{:02}T{:02}{:02}{:02}Z")
                            : fmt::runtime("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z");
  return fmt::format(text, static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()), hms.hours().count(), hms.minutes().count(),
                     hms.seconds().count());
}

std::string sample_id_text(uint64_t id) {
  std::array<char, 13> buffer{};
  return std::string(generic::codec::base32_custom::write_number(id, buffer));
}

// Inserts a settings object and notes it in the manifest.
std::expected<uint64_t, std::string> insert_sample_object(const vs::Registry& registry, std::string_view kind_name,
                                                          const Json& value, SampleManifest& manifest) {
  const auto kind = v016::registry::ObjectType::parse(kind_name);
  if (!kind) return std::unexpected(fmt::format("unknown registry kind {}", kind_name));
  auto object = v016::registry::json::deserialize_object(*kind, value);
  if (!object) return std::unexpected(fmt::format("{} object: {}", kind_name, object.error().text()));
  auto written = registry.write(vs::RegistryWrite::Insert{std::move(*object), std::nullopt});
  if (!written) return std::unexpected(fmt::format("writing a {} object: {}", kind_name, written.error().to_string()));
  if (const auto* ok = std::get_if<vs::registry::WriteResult::Success>(&written->v)) {
    manifest.settings.push_back({std::string(kind_name), ok->id, value.dump()});
    return ok->id;
  }
  return std::unexpected(fmt::format("writing a {} object: {}", kind_name, written->to_string()));
}

SampleResult commit_sample_batch(const vs::Store& store, vs::WriteBatch& batch) {
  auto r = store.commit(batch);
  if (!r) return std::unexpected(fmt::format("writing the store: {}", r.error().to_string()));
  batch = vs::WriteBatch();
  return {};
}

SampleResult serialized(vs::Result<void> r) {
  if (!r) return std::unexpected(fmt::format("archiving a value: {}", r.error().to_string()));
  return {};
}

template <class T>
T parsed_sample_entry(const std::string& text) {
  q::Parser parser(text);
  q::Entry entry = parser.entry();
  if (auto* value = std::get_if<T>(&entry.value)) return std::move(*value);
  return T{};
}

std::string sample_blake3_hex(std::string_view bytes) {
  return platform::codec::hex_lower(platform::hash::blake3(bytes));
}

vs::Bytes sample_u32_be(uint32_t v) {
  vs::Bytes out(4);
  platform::codec::store_fixed_be<uint32_t>(out.data(), v);
  return out;
}

constexpr std::array<std::string_view, 8> kUserNames = {"alice", "bob", "carol", "dave",
                                                        "erin",  "frank", "grace", "heidi"};
constexpr std::array<std::string_view, 3> kLocales = {"en-US", "de-DE", "fr-FR"};
constexpr std::array<std::string_view, 3> kZones = {"Europe/Berlin", "America/New_York", "Asia/Tokyo"};

struct SampleUser {
  uint32_t id = 0;
  std::string address;
};

// --- settings -------------------------------------------------------------

std::expected<std::vector<SampleUser>, std::string> write_sample_settings(const vs::Store& store,
                                                                          const SampleOptions& o, SampleRandom& rnd,
                                                                          SampleClock& clock, SampleCounts& counts,
                                                                          SampleManifest& manifest) {
  const vs::Registry registry(store);
  const std::array<std::string, 2> domains = {"example.org", "example.net"};
  std::vector<uint64_t> domain_ids;
  for (const auto& name : domains) {
    auto id = insert_sample_object(registry, "Domain",
                                   Json{{"name", name},
                                        {"aliases", Json::object({{"mail." + name, true}})},
                                        {"createdAt", sample_utc_text(clock.tick(), false)},
                                        {"description", "Sample domain " + name}},
                                   manifest);
    if (!id) return std::unexpected(id.error());
    domain_ids.push_back(*id);
    ++counts.domains;
  }
  auto group = insert_sample_object(registry, "Account",
                                    Json{{"@type", "Group"},
                                         {"name", "staff"},
                                         {"domainId", sample_id_text(domain_ids[0])},
                                         {"description", "Everyone on the staff"},
                                         {"createdAt", sample_utc_text(clock.tick(), false)}},
                                    manifest);
  if (!group) return std::unexpected(group.error());
  ++counts.groups;

  std::vector<SampleUser> users;
  for (uint32_t i = 0; i < o.accounts; ++i) {
    const std::string name = i < kUserNames.size() ? std::string(kUserNames[i])
                                                   : fmt::format("{}{}", kUserNames[i % kUserNames.size()], i);
    const std::size_t domain = i % domain_ids.size();
    Json user{{"@type", "User"},
              {"name", name},
              {"domainId", sample_id_text(domain_ids[domain])},
              {"description", fmt::format("Sample user {}", i + 1)},
              {"createdAt", sample_utc_text(clock.tick(), false)},
              {"locale", std::string(rnd.pick(std::span<const std::string_view>(kLocales)))},
              {"timeZone", std::string(rnd.pick(std::span<const std::string_view>(kZones)))}};
    if (i % 2 == 0) user["memberGroupIds"] = Json::object({{sample_id_text(*group), true}});
    auto id = insert_sample_object(registry, "Account", user, manifest);
    if (!id) return std::unexpected(id.error());
    if (*id > UINT32_MAX) return std::unexpected(fmt::format("account id {} does not fit 32 bits", *id));
    users.push_back({static_cast<uint32_t>(*id), name + "@" + domains[domain]});
    manifest.accounts.push_back({});
    manifest.accounts.back().id = static_cast<uint32_t>(*id);
    manifest.accounts.back().name = name;
    manifest.accounts.back().address = users.back().address;
    ++counts.accounts;
  }
  auto settings = insert_sample_object(registry, "SystemSettings",
                                       Json{{"defaultHostname", "mail.example.org"},
                                            {"defaultDomainId", sample_id_text(domain_ids[0])},
                                            {"threadPoolSize", 4},
                                            {"maxConnections", 250}},
                                       manifest);
  if (!settings) return std::unexpected(settings.error());
  auto account_defaults = insert_sample_object(registry, "AccountSettings",
                                               Json{{"description", "Accounts of the sample"},
                                                    {"locale", "de-DE"},
                                                    {"timeZone", "Europe/Berlin"}},
                                               manifest);
  if (!account_defaults) return std::unexpected(account_defaults.error());
  return users;
}

// --- mail -----------------------------------------------------------------

// The change log keys its entries by the log collection of a store
// collection, and mailboxes, calendars and address books are containers
// there (of the e-mail, calendar and contact logs).
struct SampleLogEntry {
  uint8_t log_collection;
  bool container;
};
SampleLogEntry sample_log_entry(uint8_t collection) {
  switch (collection) {
    case kMailboxCollection: return {0, true};
    case kIdentityCollection: return {5, false};
    case kSieveCollection: return {7, false};
    case kCalendarCollection: return {2, true};
    case kEventCollection: return {2, false};
    case kAddressBookCollection: return {3, true};
    case kCardCollection: return {3, false};
    default: return {collection, false};
  }
}

// Puts the current document's value and its change-log entry.
template <class T>
SampleResult put_sample_document(vs::WriteBatch& batch, uint8_t collection, uint32_t document, T value) {
  batch.with_collection(collection).with_document_id(document);
  auto r = serialized(vs::Archive::serialize(batch, std::move(value)));
  if (!r) return r;
  const SampleLogEntry log = sample_log_entry(collection);
  if (log.container) batch.log_container_insert(log.log_collection);
  else batch.log_insert(log.log_collection);
  return {};
}

void count_sample_documents(vs::WriteBatch& batch, uint8_t collection, uint32_t count) {
  if (count == 0) return;
  batch.with_collection(collection).add_counter(vs::ValueClass::CollectionCounter{}, count);
}

std::expected<std::vector<uint32_t>, std::string> write_sample_mailboxes(vs::WriteBatch& batch,
                                                                         const SampleUser& user, SampleRandom& rnd,
                                                                         SampleCounts& counts,
                                                                         ManifestAccount& manifest) {
  struct Folder {
    const char* name;
    const char* role;
    uint32_t parent;  // parent id + 1
  };
  static constexpr Folder kFolders[] = {
      {"Inbox", "inbox", 0},  {"Sent Items", "sent", 0}, {"Drafts", "drafts", 0}, {"Deleted Items", "trash", 0},
      {"Archive", "archive", 0}, {"2024", nullptr, 5},    {"Projects", nullptr, 6}, {"Receipts", nullptr, 1},
  };
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < std::size(kFolders); ++i) {
    vs::Mailbox m;
    m.name = kFolders[i].name;
    m.role = vs::mailbox_role_tag(kFolders[i].role ? std::optional<std::string_view>(kFolders[i].role)
                                                   : std::nullopt);
    m.parent = kFolders[i].parent;
    if (i < 5) m.sort_order = i;
    m.uid_validity = static_cast<uint32_t>(rnd.next() | 1);
    m.subscribers = {user.id};
    manifest.mailboxes.push_back({i, m.name, std::nullopt,
                                  kFolders[i].role ? std::optional<std::string>(kFolders[i].role) : std::nullopt});
    auto r = put_sample_document(batch, kMailboxCollection, i, std::move(m));
    if (!r) return std::unexpected(r.error());
    ids.push_back(i);
    ++counts.mailboxes;
  }
  count_sample_documents(batch, kMailboxCollection, static_cast<uint32_t>(ids.size()));
  return ids;
}

SampleResult write_sample_identities(vs::WriteBatch& batch, const SampleUser& user, SampleCounts& counts,
                                     ManifestAccount& manifest) {
  vs::Identity main;
  main.name = "Sample " + user.address.substr(0, user.address.find('@'));
  main.email = user.address;
  main.text_signature = "-- \r\n" + main.name;
  main.html_signature = "<p>" + main.name + "</p>";
  vs::Identity alias = main;
  alias.email = "info+" + user.address;
  alias.reply_to = std::vector<vs::EmailAddress>{{std::string("Front desk"), "desk@example.org"}};
  alias.bcc = std::vector<vs::EmailAddress>{{std::nullopt, "archive@example.org"}};
  uint32_t id = 0;
  for (auto* identity : {&main, &alias}) {
    manifest.identities.push_back({id, identity->name, identity->email});
    auto r = put_sample_document(batch, kIdentityCollection, id++, std::move(*identity));
    if (!r) return r;
    ++counts.identities;
  }
  count_sample_documents(batch, kIdentityCollection, id);
  return {};
}

constexpr uint8_t kEmailCollection = 0;
constexpr uint8_t kMessageDataField = 50;

// The keywords of a new message.
std::vector<v016::types::Keyword> sample_message_keywords(SampleRandom& rnd) {
  std::vector<v016::types::Keyword> keywords;
  if (rnd.chance(60)) keywords.push_back(v016::types::Keyword::parse("$seen"));
  if (rnd.chance(15)) keywords.push_back(v016::types::Keyword::parse("$flagged"));
  if (rnd.chance(10)) keywords.push_back(v016::types::Keyword::other("project-x"));
  return keywords;
}

// The names of keywords, sorted, as the manifest holds them.
std::vector<std::string> sample_keyword_names(const std::vector<v016::types::Keyword>& keywords) {
  std::vector<std::string> names;
  for (const auto& k : keywords) names.push_back(k.text());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes `count` messages numbered from `first`, with the ids of `mail`.
SampleResult write_sample_messages(const vs::Store& store, vs::WriteBatch& batch, const SampleUser& user,
                                   uint32_t first, uint32_t count, const std::vector<uint32_t>& mailboxes,
                                   AccountMail& mail, SampleRandom& rnd, SampleClock& clock, SampleCounts& counts,
                                   ManifestAccount& manifest) {
  const auto blobs = vs::blob::BlobStore::over(store);
  for (uint32_t i = first; i < first + count; ++i) {
    const auto shape = static_cast<MessageShape>(i % kMessageShapes);
    const uint64_t date = clock.tick();
    const std::string bytes = generate_message(rnd, shape, date, user.address, i % 3 == 0 ? 0 : i / 3 + 1);
    std::vector<uint32_t> in = {mailboxes[rnd.below(mailboxes.size())]};
    if (rnd.chance(10) && in[0] != mailboxes[0]) in.push_back(mailboxes[0]);
    const auto keywords = sample_message_keywords(rnd);
    auto written = write_message(blobs, batch, mail, user.id, in, keywords, bytes, date);
    if (!written) return std::unexpected(written.error());
    manifest.messages.push_back(
        {*written, sample_blake3_hex(bytes), bytes.size(), sample_keyword_names(keywords), std::move(in)});
    ++counts.messages;
    batch.commit_point_if_large();
  }
  count_sample_documents(batch, kEmailCollection, count);
  return {};
}

// A file of the --import folder: its name and bytes.
struct ImportedFile {
  std::string name;
  std::string bytes;
};

// Every regular file of `dir`, in byte order of the names, read whole before
// anything is written.
std::expected<std::vector<ImportedFile>, std::string> read_import_folder(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return std::unexpected(fmt::format("{} is not a folder", dir.string()));
  std::vector<ImportedFile> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return std::unexpected(fmt::format("cannot read {}", it->path().string()));
    files.push_back({it->path().filename().string(), std::move(bytes)});
  }
  if (ec) return std::unexpected(fmt::format("cannot list {}: {}", dir.string(), ec.message()));
  std::sort(files.begin(), files.end(), [](const ImportedFile& a, const ImportedFile& b) { return a.name < b.name; });
  return files;
}

// Stores each imported file as a message in the Inbox (the first mailbox),
// without keywords, as write_sample_messages stores a generated one.
SampleResult import_sample_messages(const vs::Store& store, vs::WriteBatch& batch, const SampleUser& user,
                                    const std::vector<ImportedFile>& files, const std::vector<uint32_t>& mailboxes,
                                    AccountMail& mail, SampleClock& clock, SampleCounts& counts,
                                    ManifestAccount& manifest) {
  const auto blobs = vs::blob::BlobStore::over(store);
  for (const auto& file : files) {
    const uint64_t date = clock.tick();
    std::vector<uint32_t> in = {mailboxes[0]};
    auto written = write_message(blobs, batch, mail, user.id, in, {}, file.bytes, date);
    if (!written) return std::unexpected(fmt::format("{}: {}", file.name, written.error()));
    manifest.messages.push_back({*written, sample_blake3_hex(file.bytes), file.bytes.size(), {}, std::move(in)});
    ++counts.messages;
    batch.commit_point_if_large();
  }
  count_sample_documents(batch, kEmailCollection, static_cast<uint32_t>(files.size()));
  return {};
}

SampleResult write_sample_sieve(const vs::Store& store, vs::WriteBatch& batch, const SampleOptions& o,
                                SampleClock& clock, SampleCounts& counts, ManifestAccount& manifest) {
  const auto blobs = vs::blob::BlobStore::over(store);
  for (uint32_t i = 0; i < o.sieve; ++i) {
    vs::SieveScript script;
    std::string text;
    if (i == 1) {
      script.name = "vacation";
      text = "require [\"vacation\"];\r\nvacation :days 7 :subject \"Away\" \"I am away until Monday.\";\r\n";
      vs::VacationResponse v;
      const uint64_t from = clock.tick();
      v.from_date = from;
      v.to_date = from + 7 * 86400;
      v.subject = "Away";
      v.text_body = "I am away until Monday.";
      v.html_body = "<p>I am away until Monday.</p>";
      script.vacation = std::move(v);
    } else {
      script.name = i == 0 ? "filters" : fmt::format("filters-{}", i);
      text = fmt::format(
          "require [\"fileinto\"];\r\nif header :contains \"Subject\" \"report {}\" {{\r\n  fileinto \"Archive\";\r\n}}\r\n",
          i);
    }
    // The blob holds the script text only.
    script.blob_hash = platform::hash::blake3(text);
    script.size = static_cast<uint32_t>(text.size());
    auto put = blobs.put_blob(script.blob_hash, vs::ByteView(reinterpret_cast<const uint8_t*>(text.data()),
                                                             text.size()),
                              vs::blob::CompressionAlgo::None);
    if (!put) return std::unexpected(fmt::format("writing a Sieve blob: {}", put.error().to_string()));
    manifest.scripts.push_back({i, script.name, sample_blake3_hex(text), text.size(), script.vacation.has_value()});
    auto r = put_sample_document(batch, kSieveCollection, i, std::move(script));
    if (!r) return r;
    ++counts.sieve_scripts;
  }
  count_sample_documents(batch, kSieveCollection, o.sieve);
  // The first script is the active one; the others stay inactive.
  if (o.sieve > 0) {
    batch.with_collection(kPrincipalCollection).with_document_id(0);
    batch.set(vs::ValueClass::Property{kActiveScriptField}, sample_u32_be(0));
    manifest.active_script = 0;
  }
  return {};
}

// --- groupware -------------------------------------------------------------

// An event of one of four kinds in turn: weekly recurring in a named zone,
// all-day, zoned once, and with an alarm.
std::string sample_event_text(uint32_t kind, uint64_t start, const std::string& uid, const std::string& summary) {
  const std::string stamp = sample_utc_text(start, true);
  std::string local = stamp.substr(0, 15);
  std::string body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarnwick//Sample//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
                     "\r\nDTSTAMP:" + stamp + "\r\nSUMMARY:" + summary + "\r\n";
  switch (kind % 4) {
    case 0:
      body += "DTSTART;TZID=Europe/Berlin:" + local + "\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=10;BYDAY=MO,-1FR\r\n";
      break;
    case 1:
      body += "DTSTART;VALUE=DATE:" + local.substr(0, 8) + "\r\nDTEND;VALUE=DATE:" + local.substr(0, 6) +
              fmt::format("{:02}", std::min(28, std::stoi(local.substr(6, 2)) + 1)) + "\r\nTRANSP:TRANSPARENT\r\n";
      break;
    case 2:
      body += "DTSTART;TZID=America/New_York:" + local + "\r\nDTEND;TZID=America/New_York:" + local.substr(0, 9) +
              "235900\r\nLOCATION:Room 4\r\n";
      break;
    default:
      body += "DTSTART:" + stamp + "\r\nDURATION:PT30M\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
              "TRIGGER:-PT15M\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n";
      break;
  }
  return body + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

SampleResult write_sample_calendars(vs::WriteBatch& batch, const SampleUser& user, const SampleOptions& o,
                                    SampleRandom& rnd, SampleClock& clock, SampleCounts& counts,
                                    ManifestAccount& manifest) {
  uint32_t event_id = 0;
  for (uint32_t c = 0; c < o.calendars; ++c) {
    vs::Calendar cal;
    cal.name = c == 0 ? "default" : fmt::format("calendar-{}", c);
    vs::CalendarPreferences pref;
    pref.account_id = user.id;
    pref.name = c == 0 ? "Personal" : fmt::format("Team {}", c);
    pref.description = "Sample calendar";
    pref.sort_order = c;
    pref.color = fmt::format("#{:06x}", rnd.next() & 0xFFFFFF);
    pref.default_alerts = {{"alert-1", q::ICalendarDuration{true, 0, 0, 0, 10, 0}, 0}};
    manifest.calendars.push_back({c, cal.name, pref.name, std::nullopt});
    cal.preferences = {std::move(pref)};
    cal.supported_components = 0x1F;
    const uint64_t created = clock.tick();
    cal.timestamps = {created, created};
    auto r = put_sample_document(batch, kCalendarCollection, c, std::move(cal));
    if (!r) return r;
    ++counts.calendars;
    for (uint32_t e = 0; e < o.events; ++e) {
      const uint64_t start = clock.tick() + rnd.below(90) * 86400;
      const std::string uid = fmt::format("{:016x}@sample.test", rnd.next());
      const std::string text = sample_event_text(e, start, uid, fmt::format("Event {} of calendar {}", e + 1, c + 1));
      vs::CalendarEvent event;
      event.names = {{uid + ".ics", c}};
      manifest.events.push_back({event_id, c, uid + ".ics", uid});
      event.display_name = fmt::format("Event {}", e + 1);
      event.data.components = parsed_sample_entry<q::ICalendar>(text).components;
      if (event.data.components.empty()) return std::unexpected("a generated event did not parse");
      event.data.base_time = static_cast<int64_t>(start);
      if (e % 4 == 3) event.data.alarms = {{2, 1, 0, -900, 0}};  // the VALARM (component 2) of the VEVENT (1)
      event.size = static_cast<uint32_t>(text.size());
      event.timestamps = {start, start};
      auto w = put_sample_document(batch, kEventCollection, event_id++, std::move(event));
      if (!w) return w;
      ++counts.events;
      batch.commit_point_if_large();
    }
  }
  count_sample_documents(batch, kCalendarCollection, o.calendars);
  count_sample_documents(batch, kEventCollection, event_id);
  if (o.calendars > 0) {
    batch.with_collection(kPrincipalCollection).with_document_id(0);
    batch.set(vs::ValueClass::Property{kDefaultCalendarField}, sample_u32_be(0));
    manifest.default_calendar = 0;
  }
  return {};
}

// The card's text; `email` receives its e-mail address.
std::string sample_card_text(bool version4, uint32_t n, SampleRandom& rnd, std::string& email) {
  static constexpr std::array<std::string_view, 6> kGiven = {"Anna", "Ben", "Chloe", "David", "Eva", "Felix"};
  static constexpr std::array<std::string_view, 4> kFamily = {"Meyer", "Smith", "Dubois", "Tanaka"};
  const std::string given(rnd.pick(std::span<const std::string_view>(kGiven)));
  const std::string family(rnd.pick(std::span<const std::string_view>(kFamily)));
  email = fmt::format("{}.{}{}@example.com", given, family, n);
  if (version4) {
    return "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + given + " " + family + "\r\nN:" + family + ";" + given +
           ";;;\r\nEMAIL;TYPE=work:" + email + "\r\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-" +
           fmt::format("{:04}", rnd.below(10000)) + "\r\nBDAY:--0415\r\nUID:urn:uuid:" +
           fmt::format("{:08x}-0000-4000-8000-{:012x}", n, rnd.next() & 0xFFFFFFFFFFFFull) + "\r\nEND:VCARD\r\n";
  }
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + given + " " + family + "\r\nN:" + family + ";" + given +
         ";;;\r\nEMAIL;TYPE=INTERNET,HOME:" + email + "\r\nTEL;TYPE=WORK,VOICE:+49 30 " +
         fmt::format("{:06}", rnd.below(1000000)) + "\r\nORG:Example Corp\r\nEND:VCARD\r\n";
}

SampleResult write_sample_address_books(vs::WriteBatch& batch, const SampleUser& user, const SampleOptions& o,
                                        SampleRandom& rnd, SampleClock& clock, SampleCounts& counts,
                                        ManifestAccount& manifest) {
  uint32_t card_id = 0;
  for (uint32_t b = 0; b < o.address_books; ++b) {
    vs::AddressBook book;
    book.name = b == 0 ? "default" : fmt::format("book-{}", b);
    book.preferences = {{user.id, b == 0 ? "Contacts" : fmt::format("Contacts {}", b + 1), "Sample contacts", b}};
    book.subscribers = {user.id};
    manifest.address_books.push_back({b, book.name, book.preferences[0].name, std::nullopt});
    const uint64_t created = clock.tick();
    book.timestamps = {created, created};
    auto r = put_sample_document(batch, kAddressBookCollection, b, std::move(book));
    if (!r) return r;
    ++counts.address_books;
    for (uint32_t i = 0; i < o.contacts; ++i) {
      std::string email;
      const std::string text = sample_card_text(i % 2 == 0, card_id, rnd, email);
      manifest.cards.push_back({card_id, b, fmt::format("card-{}.vcf", card_id), email});
      vs::ContactCard card;
      card.names = {{fmt::format("card-{}.vcf", card_id), b}};
      card.card = parsed_sample_entry<q::VCard>(text).entries;
      if (card.card.empty()) return std::unexpected("a generated card did not parse");
      card.size = static_cast<uint32_t>(text.size());
      const uint64_t t = clock.tick();
      card.timestamps = {t, t};
      auto w = put_sample_document(batch, kCardCollection, card_id++, std::move(card));
      if (!w) return w;
      ++counts.contacts;
      batch.commit_point_if_large();
    }
  }
  count_sample_documents(batch, kAddressBookCollection, o.address_books);
  count_sample_documents(batch, kCardCollection, card_id);
  if (o.address_books > 0) {
    batch.with_collection(kPrincipalCollection).with_document_id(0);
    batch.set(vs::ValueClass::Property{kDefaultAddressBookField}, sample_u32_be(0));
    manifest.default_address_book = 0;
  }
  return {};
}

// --- the run ----------------------------------------------------------------

SampleResult write_sample_store(const fs::path& db, const SampleOptions& o, const std::vector<ImportedFile>& imported,
                                SampleCounts& counts, SampleManifest& manifest) {
  vs::sqlite::SqliteSettings settings;
  settings.path = db.string();
  settings.pool_max_connections = 4;
  settings.pool_workers = 2;
  // A local file nobody else uses opens at once or not at all.
  settings.connection_timeout = std::chrono::seconds(2);
  auto sqlite = vs::sqlite::SqliteStore::open(settings);
  if (!sqlite) return std::unexpected(fmt::format("cannot create {}: {}", db.string(), sqlite.error()));
  if (auto t = (*sqlite)->create_tables(); !t) {
    return std::unexpected(fmt::format("cannot create the tables of {}: {}", db.string(), t.error().to_string()));
  }
  const vs::Store store(*sqlite);
  vs::WriteBatch batch;
  batch.set(vs::ValueClass::Any{'p', {0}}, sample_u32_be(kSchemaVersion));
  if (auto r = commit_sample_batch(store, batch); !r) return r;

  SampleRandom rnd(o.seed);
  SampleClock clock(o.seed);
  auto users = write_sample_settings(store, o, rnd, clock, counts, manifest);
  if (!users) return std::unexpected(users.error());
  for (const auto& user : *users) {
    ManifestAccount& m = *manifest.account(user.id);
    batch.with_account_id(user.id);
    auto mailboxes = write_sample_mailboxes(batch, user, rnd, counts, m);
    if (!mailboxes) return std::unexpected(mailboxes.error());
    AccountMail mail;
    for (auto r : {write_sample_identities(batch, user, counts, m),
                   write_sample_messages(store, batch, user, 0, o.messages, *mailboxes, mail, rnd, clock, counts, m),
                   write_sample_sieve(store, batch, o, clock, counts, m),
                   write_sample_calendars(batch, user, o, rnd, clock, counts, m),
                   write_sample_address_books(batch, user, o, rnd, clock, counts, m)}) {
      if (!r) return r;
    }
    if (&user == &users->front()) {
      auto r = import_sample_messages(store, batch, user, imported, *mailboxes, mail, clock, counts, m);
      if (!r) return r;
    }
    if (auto r = commit_sample_batch(store, batch); !r) return r;
  }
  std::sort(manifest.accounts.begin(), manifest.accounts.end(),
            [](const ManifestAccount& a, const ManifestAccount& b) { return a.id < b.id; });
  return {};
}

// --- adding to a sample -------------------------------------------------------

// What an account of an existing sample holds for the messages to add.
struct SampleMailState {
  SampleUser user;
  std::vector<uint32_t> mailboxes;
  AccountMail mail;
  std::vector<source_v016::records::Email> messages;
};

// The "To" address of a generated message, or none.
std::optional<std::string> sample_recipient(const std::string& raw) {
  const std::size_t at = raw.find("\r\nTo: ");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t end = raw.find("\r\n", at + 6);
  if (end == std::string::npos) return std::nullopt;
  return raw.substr(at + 6, end - at - 6);
}

// Reads the accounts of the sample that hold mail: their mailboxes, their
// messages and the ids those used. Also answers the latest received time.
std::expected<std::vector<SampleMailState>, std::string> read_sample_mail(const fs::path& dir, uint64_t& latest) {
  auto config = source_v016::read_store_definition((dir / "source.json").string());
  if (!config) return std::unexpected(fmt::format("reading the sample: {}", config.error()));
  auto source = source_v016::SourceV016::open(*config);
  if (!source) return std::unexpected(fmt::format("opening the sample: {}", source.error()));
  auto accounts = (*source)->accounts();
  if (!accounts) return std::unexpected(fmt::format("reading the accounts: {}", accounts.error().message()));
  std::vector<SampleMailState> out;
  for (const auto& account : *accounts) {
    SampleMailState state;
    state.user.id = account.account_id;
    std::vector<model::SourceObject> mailboxes;
    std::vector<model::SourceObject> emails;
    for (auto [collection, into] : {std::pair{model::Collection::Mailbox, &mailboxes},
                                    std::pair{model::Collection::Email, &emails}}) {
      std::optional<std::vector<uint8_t>> after;
      do {
        auto page = (*source)->scan_records(account.account_id, collection, after, 1000);
        if (!page) return std::unexpected(fmt::format("reading the sample: {}", page.error().message()));
        for (auto& object : page->batch.objects) into->push_back(std::move(object));
        after = std::move(page->next);
      } while (after);
    }
    if (mailboxes.empty()) continue;  // a group holds no mail
    for (const auto& m : mailboxes) state.mailboxes.push_back(m.document_id);
    std::sort(state.mailboxes.begin(), state.mailboxes.end());
    for (auto& object : emails) {
      auto email = std::get<source_v016::records::Email>(std::move(object.value));
      auto blob = (*source)->read_blob(email.blob_hash);
      if (!blob || !*blob) return std::unexpected(fmt::format("the blob of message {} is missing", email.document_id));
      std::string raw((**blob)->begin(), (**blob)->end());
      if (state.user.address.empty()) state.user.address = sample_recipient(raw).value_or("");
      const auto key = v016::email::message::index::thread_keys(generic::email::mime::parse_message(std::move(raw))).thread;
      AccountMail& mail = state.mail;
      mail.threads.emplace(key, email.thread_id);
      mail.next_thread = std::max(mail.next_thread, email.thread_id + 1);
      mail.next_document = std::max(mail.next_document, email.document_id + 1);
      mail.next_change = std::max(mail.next_change, email.change_id + 1);
      for (const auto& [mailbox, uid] : email.mailboxes) {
        uint32_t& next = mail.next_uid.try_emplace(mailbox, 1).first->second;
        next = std::max(next, uid + 1);
      }
      latest = std::max(latest, email.received_at);
      state.messages.push_back(std::move(email));
    }
    if (state.user.address.empty()) state.user.address = fmt::format("account-{}@example.org", state.user.id);
    out.push_back(std::move(state));
  }
  return out;
}

// Changes the keywords of some messages: "$seen" goes on or off, "$flagged"
// comes on. Each change gets the next change id and a change-log entry.
SampleResult change_sample_keywords(vs::WriteBatch& batch, SampleMailState& state, SampleRandom& rnd,
                                    ManifestAccount& manifest) {
  for (const auto& email : state.messages) {
    if (!rnd.chance(25)) continue;
    vs::MessageData data;
    data.mailboxes = email.mailboxes;
    bool seen = false;
    for (const auto& text : email.keywords) {
      if (text == "$seen") {
        seen = true;
        continue;
      }
      data.keywords.push_back(v016::types::Keyword::parse(text));
    }
    if (!seen) data.keywords.push_back(v016::types::Keyword::parse("$seen"));
    if (std::find(email.keywords.begin(), email.keywords.end(), "$flagged") == email.keywords.end()) {
      data.keywords.push_back(v016::types::Keyword::parse("$flagged"));
    }
    data.thread_id = email.thread_id;
    data.size = email.size;
    auto noted = std::find_if(manifest.messages.begin(), manifest.messages.end(),
                              [&](const ManifestMessage& m) { return m.id == email.document_id; });
    if (noted == manifest.messages.end()) {
      return std::unexpected(fmt::format("message {} of account {} is not in the manifest", email.document_id,
                                         state.user.id));
    }
    noted->keywords = sample_keyword_names(data.keywords);
    auto value = vs::encode_message_data(data, state.mail.next_change);
    if (!value) return std::unexpected(fmt::format("archiving message {}: {}", email.document_id, value.error().to_string()));
    ++state.mail.next_change;
    batch.with_collection(kEmailCollection).with_document_id(email.document_id);
    batch.set(vs::ValueClass::Property{kMessageDataField}, std::move(*value));
    batch.log_update(kEmailCollection, email.thread_id);
    batch.commit_point_if_large();
  }
  return {};
}

std::expected<SampleCounts, std::string> add_to_sample(const SampleOptions& o) {
  std::error_code ec;
  const fs::path dir = fs::absolute(o.out, ec);
  const fs::path db = dir / "v016.sqlite";
  if (!fs::is_regular_file(db, ec)) return std::unexpected(fmt::format("{} holds no sample", o.out.string()));
  uint64_t latest = 0;
  auto states = read_sample_mail(dir, latest);
  if (!states) return std::unexpected(states.error());
  auto manifest = read_manifest(dir);
  if (!manifest) return std::unexpected(manifest.error());

  vs::sqlite::SqliteSettings settings;
  settings.path = db.string();
  settings.pool_max_connections = 4;
  settings.pool_workers = 2;
  settings.connection_timeout = std::chrono::seconds(2);
  auto sqlite = vs::sqlite::SqliteStore::open(settings);
  if (!sqlite) return std::unexpected(fmt::format("cannot open {}: {}", db.string(), sqlite.error()));
  const vs::Store store(*sqlite);
  // The seed and what the sample holds decide the additions; the clock goes
  // on after the latest message so every new message has a second of its own.
  uint64_t held = 0;
  for (const auto& state : *states) held += state.messages.size();
  SampleRandom rnd(o.seed ^ (held * 0x9E3779B97F4A7C15ull));
  SampleClock clock(0);
  clock.start_at(std::max<uint64_t>(latest + 1, clock.tick()));
  SampleCounts counts;
  for (auto& state : *states) {
    ManifestAccount* noted = manifest->account(state.user.id);
    if (noted == nullptr) return std::unexpected(fmt::format("account {} is not in the manifest", state.user.id));
    vs::WriteBatch batch;
    batch.with_account_id(state.user.id);
    if (auto r = change_sample_keywords(batch, state, rnd, *noted); !r) return std::unexpected(r.error());
    auto r = write_sample_messages(store, batch, state.user, state.mail.next_document, o.add, state.mailboxes,
                                   state.mail, rnd, clock, counts, *noted);
    if (!r) return std::unexpected(r.error());
    if (auto c = commit_sample_batch(store, batch); !c) return std::unexpected(c.error());
  }
  if (auto w = write_manifest(dir, *manifest); !w) return std::unexpected(w.error());
  return counts;
}

SampleResult write_sample_definition(const fs::path& dir, const fs::path& db) {
  const Json definition{{"@type", "Sqlite"}, {"path", db.string()}};
  std::ofstream out(dir / "source.json", std::ios::binary | std::ios::trunc);
  out << definition.dump(2) << "\n";
  out.close();
  if (!out) return std::unexpected(fmt::format("cannot write {}", (dir / "source.json").string()));
  return {};
}

}  // namespace

std::expected<SampleCounts, std::string> write_sample(const SampleOptions& o) {
  if (o.add != 0) return add_to_sample(o);
  std::vector<ImportedFile> imported;
  if (o.import) {
    auto files = read_import_folder(*o.import);
    if (!files) return std::unexpected(files.error());
    imported = std::move(*files);
  }
  std::error_code ec;
  bool created = false;
  if (fs::exists(o.out, ec)) {
    if (!fs::is_directory(o.out, ec)) return std::unexpected(fmt::format("{} is not a folder", o.out.string()));
    if (!fs::is_empty(o.out, ec) || ec) {
      return std::unexpected(fmt::format("the output folder {} is not empty", o.out.string()));
    }
  } else {
    if (!fs::create_directory(o.out, ec) || ec) {
      return std::unexpected(fmt::format("cannot create {}: {}", o.out.string(), ec.message()));
    }
    created = true;
  }
  const fs::path dir = fs::absolute(o.out, ec);
  const fs::path db = dir / "v016.sqlite";
  SampleCounts counts;
  SampleManifest manifest;
  auto written = write_sample_store(db, o, imported, counts, manifest);
  if (written) written = write_sample_definition(dir, db);
  if (written) written = write_manifest(dir, manifest);
  if (!written) {
    // Leave nothing behind: the folder when this run made it, else the
    // files it wrote into the empty folder.
    if (created) {
      fs::remove_all(o.out, ec);
    } else {
      for (const char* name : {"v016.sqlite", "v016.sqlite-wal", "v016.sqlite-shm", "v016.sqlite-journal",
                               "source.json", "manifest.json"}) {
        fs::remove(dir / name, ec);
      }
    }
    return std::unexpected(written.error());
  }
  return counts;
}

}  // namespace sample_store
