// What the object writers store reads back through the v1 source: version
// 0.16 objects are written into a SQLite target with its stage started,
// read back with SourceV1 (scan and read by id) and compared field by field
// with what went in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "source_v016/records.h"
#include "source_v016/records_groupware.h"
#include "source_v016/records_identity.h"
#include "source_v016/records_mail.h"
#include "source_v016/records_sieve.h"
#include "source_v016/records_submission.h"
#include "source_v1/records.h"
#include "source_v1/records_groupware.h"
#include "source_v1/source_v1.h"
#include "target_v1/writer_target.h"

namespace target_v1 {
namespace {

using test_support::kWriterAccount;
using test_support::WriterTarget;
namespace v016 = source_v016::records;
namespace v1r = source_v1::records;
using Event = model::DeadPropertyEvent;

std::vector<Event> round_trip_property(const std::string& name, const std::string& text) {
  return {Event{Event::Kind::Start, name, "xmlns=\"urn:example\""}, Event{Event::Kind::Text, text, std::nullopt},
          Event{Event::Kind::End, "", std::nullopt}};
}

std::vector<v1r::Grant> grants_of(const std::vector<v016::AclEntry>& acls) {
  std::vector<v1r::Grant> out;
  for (const auto& [account, rights] : acls) out.emplace_back(rights, account);
  return out;
}

std::vector<v1r::ResourceName> names_of(const std::vector<v016::Href>& hrefs) {
  std::vector<v1r::ResourceName> out;
  for (const v016::Href& h : hrefs) out.emplace_back(h.container_id, h.name);
  return out;
}

v1r::Timestamps stamps_of(const v016::Timestamps& t) { return {t.created, t.modified}; }

constexpr std::string_view kEventText =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\nBEGIN:VEVENT\r\nUID:event-1\r\n"
    "DTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\nDTEND:20260105T110000Z\r\nSUMMARY:Planning\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

constexpr std::string_view kCardText =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-1\r\nFN:Ann Example\r\nN:Example;Ann;;;\r\n"
    "EMAIL;TYPE=WORK:ann@example.org\r\nTEL;TYPE=CELL:+1 555 0100\r\nNOTE:A note long enough to go out of line\r\n"
    "END:VCARD\r\n";

constexpr std::string_view kRoundTripMessage =
    "From: jane@example.org\r\nTo: bob@example.org\r\nSubject: hello\r\nMessage-ID: <1@example.org>\r\n\r\n"
    "Hi Bob\r\n";
// The length of the message's header block, blank line included.
constexpr uint32_t kRoundTripHeaderSize = 92;
constexpr model::BlobHash kRoundTripBlob = {0xEE, 1, 2, 3};

constexpr std::string_view kRoundTripScript =
    "require [\"fileinto\", \"vacation\"];\r\nif header :contains \"subject\" \"report\" {\r\n"
    "  fileinto \"Reports\";\r\n}\r\nvacation :days 3 \"Back on Monday.\";\r\n";
constexpr model::BlobHash kRoundTripScriptBlob = {0x5C, 9, 9, 9};

// One collection's objects, and the check of what reads back against them.
struct RoundTripCase {
  model::Collection collection;
  model::ObjectKind kind;
  std::function<std::vector<model::ObjectValue>()> objects;
  std::function<void(const model::ObjectValue& written, const model::ObjectValue& read, source_v1::SourceV1& source)>
      compare;
  // Puts what the objects need into the target before they are written.
  std::function<void(TargetV1& target)> prepare = [](TargetV1&) {};
};

std::vector<RoundTripCase> round_trip_cases() {
  std::vector<RoundTripCase> cases;
  cases.push_back(
      {model::Collection::Calendar, model::ObjectKind::Calendar,
       [] {
         v016::Calendar c;
         c.document_id = 3;
         c.name = "Team";
         v016::CalendarPreference p;
         p.account_id = kWriterAccount;
         p.name = "Team calendar";
         p.description = "Shared by the team";
         p.sort_order = 2;
         p.color = "#00ff00";
         p.flags = 1;
         p.time_zone = "Europe/Berlin";
         p.default_alerts = {{"a1", "-PT15M", 1}, {"a2", "P1D", 0}};
         c.preferences = {p};
         c.acls = {{kWriterAccount, 0x3F}};
         c.supported_components = 0x5;
         c.dead_properties = round_trip_property("color", "green");
         c.timestamps = {1000, 2000};
         return std::vector<model::ObjectValue>{c};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::Calendar>(w);
         const auto& out = std::get<v1r::CalendarRecord>(r);
         EXPECT_EQ(out.name, in.name);
         ASSERT_EQ(out.preferences.size(), in.preferences.size());
         for (std::size_t i = 0; i < in.preferences.size(); ++i) {
           const auto& a = in.preferences[i];
           const auto& b = out.preferences[i];
           EXPECT_EQ(b.account_id, a.account_id);
           EXPECT_EQ(b.name, a.name);
           EXPECT_EQ(b.description, a.description);
           EXPECT_EQ(b.sort_order, a.sort_order);
           EXPECT_EQ(b.color, a.color);
           EXPECT_EQ(b.flags, a.flags);
           EXPECT_EQ(b.time_zone, a.time_zone);
           EXPECT_EQ(b.custom_time_zone, a.custom_time_zone);
           ASSERT_EQ(b.default_alerts.size(), a.default_alerts.size());
           for (std::size_t k = 0; k < a.default_alerts.size(); ++k) {
             EXPECT_EQ(b.default_alerts[k].text, a.default_alerts[k].text);
             EXPECT_EQ(b.default_alerts[k].duration, a.default_alerts[k].duration);
             EXPECT_EQ(b.default_alerts[k].number, a.default_alerts[k].number);
           }
         }
         EXPECT_EQ(out.acls, grants_of(in.acls));
         EXPECT_EQ(out.supported_components, in.supported_components);
         EXPECT_EQ(out.timestamps, stamps_of(in.timestamps));
         EXPECT_EQ(out.dead_properties, in.dead_properties);
       }});
  cases.push_back(
      {model::Collection::AddressBook, model::ObjectKind::AddressBook,
       [] {
         v016::AddressBook b;
         b.document_id = 2;
         b.name = "Contacts";
         b.preferences = {{kWriterAccount, "My contacts", std::string("Everyone I know"), 4}};
         b.numbers = {kWriterAccount};
         b.acls = {{kWriterAccount, 0x30}};
         b.dead_properties = round_trip_property("note", "kept");
         b.timestamps = {10, 20};
         return std::vector<model::ObjectValue>{b};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::AddressBook>(w);
         const auto& out = std::get<v1r::AddressBookRecord>(r);
         EXPECT_EQ(out.name, in.name);
         ASSERT_EQ(out.preferences.size(), in.preferences.size());
         for (std::size_t i = 0; i < in.preferences.size(); ++i) {
           EXPECT_EQ(out.preferences[i].account_id, in.preferences[i].account_id);
           EXPECT_EQ(out.preferences[i].name, in.preferences[i].name);
           EXPECT_EQ(out.preferences[i].description, in.preferences[i].description);
           EXPECT_EQ(out.preferences[i].sort_order, in.preferences[i].sort_order);
         }
         EXPECT_EQ(out.subscribers, in.numbers);
         EXPECT_EQ(out.acls, grants_of(in.acls));
         EXPECT_EQ(out.timestamps, stamps_of(in.timestamps));
         EXPECT_EQ(out.dead_properties, in.dead_properties);
       }});
  cases.push_back(
      {model::Collection::ContactCard, model::ObjectKind::ContactCard,
       [] {
         v016::ContactCard c;
         c.document_id = 5;
         c.hrefs = {{"ann.vcf", 2}, {"a-second-name-for-ann.vcf", 9}};
         c.display_name = "Ann";
         c.vcard = std::string(kCardText);
         c.dead_properties = round_trip_property("tag", "friend");
         c.timestamps = {30, 40};
         v016::ContactCard plain;
         plain.document_id = 6;
         plain.hrefs = {{"bob.vcf", 2}};
         plain.vcard = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bob\r\nEND:VCARD\r\n";
         plain.timestamps = {50, 60};
         return std::vector<model::ObjectValue>{c, plain};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::ContactCard>(w);
         const auto& out = std::get<v1r::ContactCardRecord>(r);
         EXPECT_EQ(out.hrefs, names_of(in.hrefs));
         EXPECT_EQ(out.display_name, in.display_name);
         EXPECT_EQ(out.vcard, in.vcard);
         EXPECT_EQ(out.size, in.vcard.size());
         EXPECT_EQ(out.timestamps, stamps_of(in.timestamps));
         EXPECT_EQ(out.dead_properties, in.dead_properties);
       }});
  cases.push_back(
      {model::Collection::CalendarEvent, model::ObjectKind::CalendarEvent,
       [] {
         v016::CalendarEvent e;
         e.document_id = 8;
         e.hrefs = {{"planning.ics", 3}};
         e.display_name = "Planning";
         e.icalendar = std::string(kEventText);
         e.dead_properties = round_trip_property("room", "B");
         e.timestamps = {70, 80};
         e.schedule_tag = 12;
         return std::vector<model::ObjectValue>{e};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::CalendarEvent>(w);
         const auto& out = std::get<v1r::CalendarEventRecord>(r);
         EXPECT_EQ(out.hrefs, names_of(in.hrefs));
         EXPECT_EQ(out.display_name, in.display_name);
         EXPECT_EQ(out.icalendar, in.icalendar);
         EXPECT_EQ(out.size, in.icalendar.size());
         EXPECT_EQ(out.schedule_tag, in.schedule_tag);
         EXPECT_EQ(out.timestamps, stamps_of(in.timestamps));
         EXPECT_EQ(out.dead_properties, in.dead_properties);
       }});
  cases.push_back(
      {model::Collection::CalendarEventNotification, model::ObjectKind::CalendarEventNotification,
       [] {
         v016::CalendarEventNotification n;
         n.document_id = 4;
         n.icalendar = std::string(kEventText);
         n.flag = true;  // the event id is present
         n.event_id = 8;
         n.changed_by = std::string("bob@example.org");
         n.number16 = 3;
         n.number32 = 99;
         n.timestamps = {90, 100};
         return std::vector<model::ObjectValue>{n};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::CalendarEventNotification>(w);
         const auto& out = std::get<v1r::CalendarEventNotificationRecord>(r);
         EXPECT_EQ(out.icalendar, in.icalendar);
         EXPECT_EQ(out.event_id, in.flag ? std::optional<uint32_t>(in.event_id) : std::nullopt);
         EXPECT_EQ(out.changed_by, in.changed_by);
         EXPECT_EQ(out.flags, in.number16);
         // The record's u32 is the v1 text size, not a copy of number32.
         EXPECT_EQ(out.timestamps, stamps_of(in.timestamps));
       }});
  cases.push_back(
      {model::Collection::FileNode, model::ObjectKind::FileNode,
       [] {
         v016::FileNode folder;
         folder.document_id = 1;
         folder.name = "docs";
         folder.display_name = "Documents";
         folder.timestamps = {1, 2};
         folder.acls = {{kWriterAccount, 0x7}};
         v016::FileNode file;
         file.document_id = 2;
         file.parent = 1;
         file.name = "notes.txt";
         file.file = v016::StoredFile{{0xAB, 0x01}, 1000, std::string("text/plain"), true};
         file.dead_properties = round_trip_property("owner", "ann");
         file.timestamps = {3, 4};
         return std::vector<model::ObjectValue>{folder, file};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::FileNode>(w);
         const auto& out = std::get<v1r::FileNodeRecord>(r);
         EXPECT_EQ(out.parent, in.parent);
         EXPECT_EQ(out.name, in.name);
         EXPECT_EQ(out.display_name, in.display_name);
         ASSERT_EQ(out.file.has_value(), in.file.has_value());
         if (in.file) {
           EXPECT_EQ(out.file->blob_hash, in.file->blob_hash);
           EXPECT_EQ(out.file->size, in.file->size);
           EXPECT_EQ(out.file->media_type, in.file->media_type);
           EXPECT_EQ(out.file->flag != 0, in.file->flag);
         }
         EXPECT_EQ(out.timestamps, stamps_of(in.timestamps));
         EXPECT_EQ(out.acls, grants_of(in.acls));
         EXPECT_EQ(out.dead_properties, in.dead_properties);
       }});
  return cases;
}

std::vector<RoundTripCase> round_trip_mail_cases() {
  std::vector<RoundTripCase> cases;
  cases.push_back(
      {model::Collection::Mailbox, model::ObjectKind::Mailbox,
       [] {
         v016::Mailbox inbox;
         inbox.document_id = 0;
         inbox.name = "Inbox";
         inbox.role = "inbox";
         inbox.uid_validity = 77;
         inbox.subscribers = {kWriterAccount};
         v016::Mailbox child;
         child.document_id = 4;
         child.name = "A folder name longer than eight bytes";
         child.parent = 0;
         child.sort_order = 9;
         child.uid_validity = 78;
         child.acls = {{kWriterAccount, 0x1FF}};
         return std::vector<model::ObjectValue>{inbox, child};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::Mailbox>(w);
         const auto& out = std::get<v1r::MailboxRecord>(r);
         EXPECT_EQ(out.name, in.name);
         EXPECT_EQ(out.parent, in.parent);
         EXPECT_EQ(out.role ? std::optional<std::string>(*out.role) : std::nullopt, in.role);
         EXPECT_EQ(out.sort_order, in.sort_order);
         EXPECT_EQ(out.uid_validity, in.uid_validity);
         EXPECT_EQ(out.subscribers, in.subscribers);
         EXPECT_EQ(out.acls, grants_of(in.acls));
       }});
  cases.push_back(
      {model::Collection::Identity, model::ObjectKind::Identity,
       [] {
         v016::Identity a;
         a.document_id = 1;
         a.name = "Jane";
         a.email = "jane@example.org";
         a.reply_to = std::vector<v016::EmailAddress>{{std::string("Jane at home"), "jane@home.example"}};
         a.bcc = std::vector<v016::EmailAddress>{};
         a.text_signature = "-- \nJane";
         a.html_signature = "<p>Jane</p>";
         v016::Identity b;
         b.document_id = 2;
         b.name = "";
         b.email = "j@example.org";
         return std::vector<model::ObjectValue>{a, b};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::Identity>(w);
         const auto& out = std::get<v1r::IdentityRecord>(r);
         auto addresses = [](const std::optional<std::vector<v016::EmailAddress>>& list) {
           std::optional<std::vector<v1r::IdentityAddress>> converted;
           if (list) {
             converted.emplace();
             for (const auto& a : *list) converted->push_back({a.name, a.email});
           }
           return converted;
         };
         EXPECT_EQ(out.name, in.name);
         EXPECT_EQ(out.email, in.email);
         EXPECT_EQ(out.reply_to, addresses(in.reply_to));
         EXPECT_EQ(out.bcc, addresses(in.bcc));
         EXPECT_EQ(out.text_signature, in.text_signature);
         EXPECT_EQ(out.html_signature, in.html_signature);
       }});
  cases.push_back(
      {model::Collection::EmailSubmission, model::ObjectKind::EmailSubmission,
       [] {
         v016::EmailSubmission s;
         s.document_id = 3;
         s.ids = {1, 2, 3};
         s.time = 1700000000;
         s.number = 5;
         s.undo_status = 1;
         s.sender = {"jane@example.org", std::vector<std::pair<std::string, std::optional<std::string>>>{
                                             {"RET", std::string("HDRS")}, {"SMTPUTF8", std::nullopt}}};
         s.recipients = {{"bob@example.org", std::nullopt}, {"carol@example.org", {}}};
         s.delivery_status = {{"bob@example.org", "250 2.0.0 OK", 1, 0}};
         return std::vector<model::ObjectValue>{s};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::EmailSubmission>(w);
         const auto& out = std::get<v1r::EmailSubmissionRecord>(r);
         EXPECT_EQ(out.ids, in.ids);
         EXPECT_EQ(out.time, in.time);
         EXPECT_EQ(out.number, in.number);
         EXPECT_EQ(out.undo_status, in.undo_status);
         EXPECT_EQ(out.sender.email, in.sender.email);
         EXPECT_EQ(out.sender.parameters, in.sender.parameters);
         ASSERT_EQ(out.recipients.size(), in.recipients.size());
         for (std::size_t i = 0; i < in.recipients.size(); ++i) {
           EXPECT_EQ(out.recipients[i].email, in.recipients[i].email);
           EXPECT_EQ(out.recipients[i].parameters, in.recipients[i].parameters);
         }
         ASSERT_EQ(out.delivery.size(), in.delivery_status.size());
         for (std::size_t i = 0; i < in.delivery_status.size(); ++i) {
           EXPECT_EQ(out.delivery[i].recipient, in.delivery_status[i].recipient);
           EXPECT_EQ(out.delivery[i].smtp_reply, in.delivery_status[i].smtp_reply);
           EXPECT_EQ(out.delivery[i].delivered, in.delivery_status[i].delivered);
           EXPECT_EQ(out.delivery[i].displayed, in.delivery_status[i].displayed);
         }
       }});
  cases.push_back(
      {model::Collection::Email, model::ObjectKind::Email,
       [] {
         v016::Email e;
         e.document_id = 6;
         e.keywords = {"$seen", "$flagged", "project-x"};
         e.mailboxes = {{0, 10}, {4, 11}};
         e.received_at = 1700000000;
         e.blob_hash = kRoundTripBlob;
         e.thread_id = 6;
         e.change_id = 5;
         e.size = static_cast<uint32_t>(kRoundTripMessage.size());
         e.header_offset = kRoundTripHeaderSize;
         // Server-added headers come back as the leading header bytes; the
         // size counts them.
         v016::Email added = e;
         added.document_id = 7;
         added.thread_id = 7;
         added.keywords = {};
         added.mailboxes = {{4, 12}};
         const std::string_view received = "Received: from mx.example.org by example.org\r\n";
         added.headers.assign(received.begin(), received.end());
         added.size = static_cast<uint32_t>(kRoundTripMessage.size() + received.size());
         return std::vector<model::ObjectValue>{e, added};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1&) {
         const auto& in = std::get<v016::Email>(w);
         const auto& out = std::get<v1r::EmailRecord>(r);
         auto sorted = [](std::vector<std::string> v) {
           std::sort(v.begin(), v.end());
           return v;
         };
         EXPECT_EQ(sorted(out.keywords), sorted(in.keywords));
         EXPECT_EQ(out.mailboxes, in.mailboxes);
         EXPECT_EQ(std::string(out.headers), std::string(in.headers.begin(), in.headers.end()));
         EXPECT_EQ(out.header_offset, in.header_offset);
         EXPECT_EQ(out.received_at, in.received_at);
         EXPECT_EQ(out.blob_hash, in.blob_hash);
         EXPECT_EQ(out.thread_id, in.thread_id);
         EXPECT_EQ(out.size, in.size);
       }});
  cases.push_back(
      {model::Collection::SieveScript, model::ObjectKind::SieveScript,
       [] {
         v016::SieveScript s;
         s.document_id = 2;
         s.name = "vacation rules";
         s.blob_hash = kRoundTripScriptBlob;
         s.size = static_cast<uint32_t>(kRoundTripScript.size());
         s.vacation = v016::VacationResponse{1700000000, std::nullopt, std::string("Away"),
                                             std::string("Back on Monday."), std::nullopt};
         return std::vector<model::ObjectValue>{s};
       },
       [](const model::ObjectValue& w, const model::ObjectValue& r, source_v1::SourceV1& source) {
         const auto& in = std::get<v016::SieveScript>(w);
         const auto& out = std::get<v1r::SieveScriptRecord>(r);
         EXPECT_EQ(out.name, in.name);
         EXPECT_EQ(out.size, in.size);
         ASSERT_EQ(out.vacation.has_value(), in.vacation.has_value());
         if (in.vacation) {
           EXPECT_EQ(out.vacation->from_date, in.vacation->from_date);
           EXPECT_EQ(out.vacation->to_date, in.vacation->to_date);
           EXPECT_EQ(out.vacation->subject, in.vacation->subject);
           EXPECT_EQ(out.vacation->text_body, in.vacation->text_body);
           EXPECT_EQ(out.vacation->html_body, in.vacation->html_body);
         }
         // The text is stored again as a blob of its own.
         auto text = source.read_blob(out.blob_hash);
         ASSERT_TRUE(text) << text.error().to_string();
         ASSERT_TRUE(*text && **text);
         const std::vector<uint8_t>& bytes = ***text;
         EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kRoundTripScript);
       },
       [](TargetV1& target) {
         auto put = target.write_blob(kRoundTripScriptBlob, model::make_bytes(std::vector<uint8_t>(
                                                                kRoundTripScript.begin(), kRoundTripScript.end())));
         ASSERT_TRUE(put) << put.error().to_string();
       }});
  return cases;
}

uint32_t document_of(const model::ObjectValue& object) {
  uint32_t id = 0;
  if (const auto* c = std::get_if<v016::Calendar>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::AddressBook>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::ContactCard>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::CalendarEvent>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::CalendarEventNotification>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::FileNode>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::Mailbox>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::Identity>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::EmailSubmission>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::Email>(&object)) id = c->document_id;
  if (const auto* c = std::get_if<v016::SieveScript>(&object)) id = c->document_id;
  return id;
}

// Writes each case's objects into a fresh target and checks what the v1
// source scans and reads back.
void run_round_trip(const std::vector<RoundTripCase>& cases) {
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(std::string(model::collection_name(c.collection)));
    WriterTarget t;
    ASSERT_TRUE(t.target);
    c.prepare(*t.target);
    const std::vector<model::ObjectValue> objects = c.objects();
    auto batch = model::ObjectBatch::of_kind(c.kind);
    std::vector<uint32_t> ids;
    for (const model::ObjectValue& o : objects) {
      ids.push_back(document_of(o));
      batch.objects.push_back(model::SourceObject(ids.back(), false, o));
    }
    const model::KeptBlobs kept({{kRoundTripBlob, model::make_bytes(std::vector<uint8_t>(
                                                      kRoundTripMessage.begin(), kRoundTripMessage.end()))}});
    auto written = t.target->write_objects(kWriterAccount, batch, kept, 0);
    ASSERT_TRUE(written) << written.error().to_string();
    for (const model::ReportItem& item : *written) ADD_FAILURE() << "write report: " << item.message;

    source_v1::SourceV1 source(t.target->store());
    auto scanned = source.scan_records(kWriterAccount, c.collection, std::nullopt, 100);
    ASSERT_TRUE(scanned) << scanned.error().to_string();
    for (const model::ReportItem& item : scanned->items) ADD_FAILURE() << "scan report: " << item.message;
    auto read = source.read_objects(kWriterAccount, c.collection, ids);
    ASSERT_TRUE(read) << read.error().to_string();
    for (const model::ReportItem& item : read->items) ADD_FAILURE() << "read report: " << item.message;
    ASSERT_EQ(scanned->batch.objects.size(), objects.size());
    ASSERT_EQ(read->batch.objects.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
      SCOPED_TRACE(ids[i]);
      EXPECT_EQ(scanned->batch.objects[i].document_id, ids[i]);
      EXPECT_EQ(read->batch.objects[i].document_id, ids[i]);
      c.compare(objects[i], scanned->batch.objects[i].value, source);
      c.compare(objects[i], read->batch.objects[i].value, source);
    }
  }
}

TEST(RoundTrip, GroupwareObjectsReadBackEqualThroughTheV1Source) { run_round_trip(round_trip_cases()); }

TEST(RoundTrip, MailObjectsReadBackEqualThroughTheV1Source) { run_round_trip(round_trip_mail_cases()); }

}  // namespace
}  // namespace target_v1
