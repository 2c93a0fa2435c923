#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <variant>

#include "migrate/orchestrator/verify/dead_properties.h"
#include "migrate/orchestrator/verify/field_diff.h"
#include "migrate/orchestrator/verify/keywords.h"
#include "migrate/orchestrator/verify/object_compare.h"
#include "source_v1/comparison_rules.h"
#include "source_v1/records.h"
#include "source_v1/records_groupware.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/icalendar.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/vcard.h"

namespace {

using namespace migrate::orchestrator::verify;
using model::Explanation;
using EK = model::Explanation::Kind;
using Tag = model::DeadPropertyEvent;

// The version 1 comparison rules the verification of a run uses.
const model::ComparisonRules& rules() {
  static const auto shared = source_v1::comparison_rules();
  return *shared;
}

Tag start_tag(std::string name, std::optional<std::string> attributes = std::nullopt) {
  return Tag{Tag::Kind::Start, std::move(name), std::move(attributes)};
}
Tag end_tag() { return Tag{Tag::Kind::End, {}, std::nullopt}; }
Tag text_tag(std::string text) { return Tag{Tag::Kind::Text, std::move(text), std::nullopt}; }

TEST(Keywords, CanonicalNames) {
  EXPECT_EQ(keyword_names(rules(), {"\\Seen", "Work", "$hasattachment", "work", "$HasNoAttachment"}),
            (std::vector<std::string>{"$seen", "work"}));
  EXPECT_EQ(keyword_names(rules(), {"$seen", "work"}), keyword_names(rules(), {"\\SEEN", "WORK"}));
}

TEST(Keywords, DifferenceDetail) {
  std::string detail;
  keyword_difference_detail(rules(), {"$seen", "a", "b", "c", "d", "e", "f"}, {"$seen"}, detail);
  EXPECT_EQ(detail, R"( (keywords only in the source: "a", "b", "c", "d", "e" and 1 more; only in the target: none))");
  detail.clear();
  keyword_difference_detail(rules(), {"\\Seen"}, {"$seen", "$hasattachment"}, detail);
  EXPECT_EQ(detail, "");
  detail.clear();
  keyword_difference_detail(rules(), {}, {std::string(70, 'x')}, detail);
  EXPECT_EQ(detail, " (keywords only in the source: none; only in the target: \"" + std::string(64, 'x') + "...\")");
}

TEST(DeadProperties, EntitiesAndAttributes) {
  EXPECT_EQ(decode_xml_entities("a&amp;b&lt;&#65;&#x42;&foo;&#xD800;&"), "a&b<AB&foo;&#xD800;&");
  EXPECT_EQ(parse_xml_attributes(R"( b="2" a="1" )"),
            (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "2"}}));
}

TEST(DeadProperties, CanonicalComparison) {
  struct Case {
    const char* name;
    std::vector<Tag> a;
    std::vector<Tag> b;
    bool equal;
  };
  const Case cases[] = {
      {"inherited namespace",
       {start_tag("prop", R"(xmlns="DAV:")"), start_tag("child", R"(xmlns="DAV:")"), end_tag(), end_tag()},
       {start_tag("prop", R"(xmlns="DAV:")"), start_tag("child"), end_tag(), end_tag()},
       true},
      {"attribute order and references",
       {start_tag("p", R"(a="x&amp;y" b="2")"), end_tag()},
       {start_tag("p", R"(b="2" a="x&y")"), end_tag()},
       true},
      {"xml:lang and lang", {start_tag("p", R"(xml:lang="en")"), end_tag()}, {start_tag("p", R"(lang="en")"), end_tag()},
       true},
      {"blank text between properties",
       {start_tag("a"), end_tag(), text_tag("  \n"), start_tag("b"), end_tag()},
       {start_tag("a"), end_tag(), start_tag("b"), end_tag()},
       true},
      {"trailing blank in a text", {start_tag("a"), text_tag("x "), end_tag()}, {start_tag("a"), text_tag("x"), end_tag()},
       false},
      {"properties in another order",
       {start_tag("a"), end_tag(), start_tag("b"), end_tag(), start_tag("c"), end_tag()},
       {start_tag("c"), end_tag(), start_tag("a"), end_tag(), start_tag("b"), end_tag()},
       true},
      {"same name, different content in opposite orders",
       {start_tag("a"), text_tag("1"), end_tag(), start_tag("a"), text_tag("2"), end_tag()},
       {start_tag("a"), text_tag("1"), end_tag(), start_tag("a"), text_tag("3"), end_tag()},
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(same_dead_properties(c.a, c.b), c.equal) << c.name;
}

TEST(DeadProperties, ExplanationsRemoveWhatTheCopyDropped) {
  std::vector<Tag> events{start_tag("x", R"(xmlns="DAV:" b="1" foo="2" a="3")"), end_tag(), start_tag("y"), end_tag()};
  auto copy = events;
  explain_dead_properties(copy, Explanation::dead_attribute("foo", "{DAV:}x"));
  ASSERT_TRUE(copy[0].attributes.has_value());
  EXPECT_EQ(*copy[0].attributes, R"(a="3" b="1" xmlns="DAV:")");
  copy = events;
  explain_dead_properties(copy, Explanation::with_text(EK::DeadProperty, "{DAV:}x"));
  EXPECT_EQ(copy, (std::vector<Tag>{start_tag("y"), end_tag()}));
  explain_dead_properties(copy, Explanation::simple(EK::DeadProperties));
  EXPECT_TRUE(copy.empty());
}

TEST(FieldDiff, FieldOrderAndMultisets) {
  rec::Mailbox a{1, "Inbox", std::nullopt, "inbox", std::nullopt, 7, {3, 1, 2}, {{1, 5}}};
  rec::Mailbox b = a;
  b.subscribers = {1, 2, 3};
  FieldList fields;
  diff_mailbox(a, b, fields);
  EXPECT_TRUE(fields.empty());
  a.subscribers = {1, 1, 2};
  b.subscribers = {1, 2, 2};
  b.name = "INBOX";
  b.role.reset();
  diff_mailbox(a, b, fields);
  EXPECT_EQ(fields, (FieldList{"name", "role", "subscribers"}));

  rec::AddressBook x;
  x.name = "a";
  x.acls = {{1, 2}};
  x.timestamps = {1, 2};
  rec::AddressBook y = x;
  y.name = "b";
  y.acls = {{1, 3}};
  y.timestamps = {1, 3};
  fields.clear();
  diff_address_book(x, y, fields);
  EXPECT_EQ(fields, (FieldList{"name", "acls", "timestamps"}));

  rec::Identity i1;
  rec::Identity i2;
  i2.html_signature = "<p>x</p>";
  fields.clear();
  diff_identity(i1, i2, fields);
  EXPECT_EQ(fields, (FieldList{"identity"}));
}

TEST(FieldDiff, CalendarAndCardTexts) {
  const std::string event =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:a long summary\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const std::string folded =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:a lo\r\n ng summary\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const std::string other =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:2\r\nSUMMARY:a long summary\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  rec::CalendarEvent a;
  a.icalendar = event;
  rec::CalendarEvent b = a;
  b.icalendar = folded;
  FieldList fields;
  diff_calendar_event(rules(), a, b, fields);
  EXPECT_TRUE(fields.empty());
  b.icalendar = other;
  b.flags = 0x10;  // above the compared bits
  diff_calendar_event(rules(), a, b, fields);
  EXPECT_EQ(fields, (FieldList{"icalendar"}));

  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jo Doe\r\nEMAIL;TYPE=work:jo@example.org\r\nEND:VCARD\r\n";
  v1::quillet::Parser parser(card);
  auto entry = parser.entry();
  const auto* parsed = std::get_if<v1::quillet::VCard>(&entry.value);
  ASSERT_NE(parsed, nullptr);
  auto rewritten = parsed->to_text(v1::quillet::VCardVersion::V3_0);
  ASSERT_TRUE(rewritten.has_value());
  rec::ContactCard x;
  x.vcard = card;
  rec::ContactCard y = x;
  y.vcard = *rewritten;
  fields.clear();
  diff_contact_card(rules(), x, y, fields);
  EXPECT_TRUE(fields.empty());
  x.vcard = y.vcard = "not a card";
  diff_contact_card(rules(), x, y, fields);
  EXPECT_TRUE(fields.empty());
  y.vcard = "not a card either";
  diff_contact_card(rules(), x, y, fields);
  EXPECT_EQ(fields, (FieldList{"vcard"}));
}

TEST(FieldDiff, EmailExplanations) {
  rec::Email source;
  source.keywords = {"$seen", "work", "urgent"};
  source.size = 100;
  source.headers.assign(150, 'h');
  source.received_at = uint64_t{1} << 40;
  source.mailboxes = {{1, 1}, {2, 2}};
  rec::Email target;
  target.keywords = {"$seen", "work"};
  target.mailboxes = {{2, 2}};

  rec::Email copy = source;
  explain_email(rules(), copy, Explanation::with_number(EK::Keywords, 2), target);
  EXPECT_EQ(keyword_names(rules(), copy.keywords), (std::vector<std::string>{"$seen", "work"}));
  copy = source;
  target.keywords = {"$seen", "other"};
  explain_email(rules(), copy, Explanation::with_number(EK::Keywords, 2), target);
  EXPECT_EQ(copy.keywords, source.keywords);

  explain_email(rules(), copy, Explanation::simple(EK::ExtraHeaders), target);
  EXPECT_EQ(copy.size, 0u);
  EXPECT_TRUE(copy.headers.empty());
  explain_email(rules(), copy, Explanation::simple(EK::ReceivedAt), target);
  EXPECT_EQ(copy.received_at, 4294967295u);
  explain_email(rules(), copy, Explanation::with_number(EK::Mailboxes, 1), target);
  EXPECT_EQ(copy.mailboxes, target.mailboxes);
  explain_email(rules(), copy, Explanation::with_text(EK::Keyword, "URGENT"), target);
  EXPECT_EQ(copy.keywords, (std::vector<std::string>{"$seen", "work"}));
}

model::SourceObject object_of(uint32_t id, model::ObjectValue value) {
  return model::SourceObject(id, false, std::move(value));
}

model::ObjectBatch batch_of(model::Collection c, std::vector<model::SourceObject> objects) {
  return model::ObjectBatch{c, std::move(objects)};
}

state::ReportRow explaining_row(model::Collection c, uint32_t id, Explanation e) {
  state::ReportRow row;
  row.run_id = 1;
  row.severity = model::Severity::Warning;
  row.category = "dropped";
  row.object = std::string(model::collection_name(c));
  row.object_id = id;
  row.explains = std::move(e);
  return row;
}

rec::Mailbox mailbox_named(uint32_t id, std::string name, std::optional<std::string> role = std::nullopt) {
  rec::Mailbox m;
  m.document_id = id;
  m.name = std::move(name);
  m.role = std::move(role);
  return m;
}

TEST(CompareObjects, MissingDifferingAndExplained) {
  using C = model::Collection;
  auto index = ExplanationIndex::build(
      {explaining_row(C::Mailbox, 2, Explanation::simple(EK::Missing)),
       explaining_row(C::Mailbox, 3, Explanation::simple(EK::MailboxRole)),
       explaining_row(C::Mailbox, 4, Explanation::simple(EK::MailboxRole))},
      RunWindow{});
  auto source = batch_of(C::Mailbox, {object_of(1, mailbox_named(1, "a")), object_of(2, mailbox_named(2, "b")),
                                      object_of(3, mailbox_named(3, "c", "inbox")),
                                      object_of(4, mailbox_named(4, "d", "inbox"))});
  // The target is read by the version 1 source.
  source_v1::records::MailboxRecord three;
  three.document_id = 3;
  three.name = "c";
  source_v1::records::MailboxRecord four;
  four.document_id = 4;
  four.name = "D";
  auto target = batch_of(C::Mailbox, {object_of(3, three), object_of(4, four)});

  MismatchSink sink;
  MismatchRecorder recorder(sink, C::Mailbox);
  ASSERT_TRUE(compare_objects(rules(), source, target, index, recorder).has_value());
  ASSERT_EQ(sink.items.size(), 4u);
  EXPECT_EQ(sink.items[0].message, "present in the source but missing in the target");
  EXPECT_EQ(sink.items[1].message, "present in the source but missing in the target");
  EXPECT_EQ(sink.items[2].message, "differs in the target: role");
  EXPECT_EQ(sink.items[2].object, model::ReportObject::document(C::Mailbox, 3));
  EXPECT_EQ(sink.items[3].message, "differs in the target: name, role");
  EXPECT_EQ(sink.mismatches, 4u);
  // Account 2 is explained missing and mailbox 3 only lost its role.
  EXPECT_EQ(sink.unexplained, 2u);
}

TEST(CompareObjects, EmailKeywordsAndDetail) {
  using C = model::Collection;
  rec::Email a;
  a.document_id = 1;
  a.keywords = {"\\Seen", "Work", "$hasattachment"};
  source_v1::records::EmailRecord b;
  b.document_id = 1;
  b.keywords = {"$seen", "work"};
  MismatchSink sink;
  MismatchRecorder recorder(sink, C::Email);
  const ExplanationIndex none;
  ASSERT_TRUE(compare_objects(rules(), batch_of(C::Email, {object_of(1, a)}), batch_of(C::Email, {object_of(1, b)}), none,
                              recorder)
                  .has_value());
  EXPECT_TRUE(sink.items.empty());
  b.keywords = {"$seen"};
  ASSERT_TRUE(compare_objects(rules(), batch_of(C::Email, {object_of(1, a)}), batch_of(C::Email, {object_of(1, b)}), none,
                              recorder)
                  .has_value());
  ASSERT_EQ(sink.items.size(), 1u);
  EXPECT_EQ(sink.items[0].message,
            "differs in the target: keywords (keywords only in the source: \"work\"; only in the target: none)");
}

// The same object as the version 0.16 source decodes it and as the version 1
// source decodes it, for each collection read in both forms.
struct BothForms {
  model::Collection collection;
  model::ObjectValue v016;
  model::ObjectValue v1;
};

const char* const kEventText =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e1\r\nSUMMARY:Plan\r\n"
    "DTSTART:20240101T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
// The same data with a folded line.
const char* const kEventTextRewritten =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e1\r\nSUMM\r\n "
    "ARY:Plan\r\nDTSTART:20240101T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

std::vector<Tag> display_name_property(const std::string& text) {
  return {start_tag("displayname", R"(xmlns="DAV:")"), text_tag(text), end_tag()};
}

// The groupware records: each version 1 record holds what the version 0.16
// record beside it holds, in its own shape (grants as (rights, account),
// hrefs as (container, name), created and modified times).
std::vector<BothForms> groupware_forms() {
  namespace v1r = source_v1::records;
  using C = model::Collection;
  std::vector<BothForms> out;

  rec::Calendar c;
  c.document_id = 1;
  c.name = "Work";
  c.preferences = {{7, "Work", "desc", 2, "#00ff00", 1, "Europe/Paris", std::nullopt, {{"a1", "-PT15M", 1}}}};
  c.acls = {{7, 0x1F}, {9, 0x01}};
  c.supported_components = 3;
  c.dead_properties = display_name_property("Work");
  c.timestamps = {10, 20};
  v1r::CalendarRecord vc;
  vc.document_id = 1;
  vc.name = "Work";
  vc.preferences = {{7, "Work", "desc", 2, "#00ff00", 1, "Europe/Paris", std::nullopt, {{"a1", "-PT15M", 1}}}};
  vc.acls = {{0x01, 9}, {0x1F, 7}};
  vc.supported_components = 3;
  vc.dead_properties = display_name_property("Work");
  vc.timestamps = {10, 20};
  out.push_back({C::Calendar, c, vc});

  rec::AddressBook b;
  b.document_id = 1;
  b.name = "Contacts";
  b.preferences = {{7, "Contacts", std::nullopt, 4}};
  b.numbers = {7, 9};
  b.acls = {{9, 0x32}};
  b.timestamps = {11, 21};
  v1r::AddressBookRecord vb;
  vb.document_id = 1;
  vb.name = "Contacts";
  vb.preferences = {{7, "Contacts", std::nullopt, 4}};
  vb.subscribers = {9, 7};
  vb.acls = {{0x32, 9}};
  vb.timestamps = {11, 21};
  out.push_back({C::AddressBook, b, vb});

  rec::FileNode f;
  f.document_id = 1;
  f.parent = 0u;
  f.name = "a.txt";
  f.display_name = "A";
  f.file = rec::StoredFile{{1, 2, 3}, 12, "text/plain", true};
  f.timestamps = {12, 22};
  f.acls = {{9, 0x01}};
  v1r::FileNodeRecord vf;
  vf.document_id = 1;
  vf.parent = 0u;
  vf.name = "a.txt";
  vf.display_name = "A";
  vf.file = v1r::StoredFile{{1, 2, 3}, 12, "text/plain", 1};
  vf.timestamps = {12, 22};
  vf.acls = {{0x01, 9}};
  out.push_back({C::FileNode, f, vf});

  rec::CalendarEvent e;
  e.document_id = 1;
  e.hrefs = {{"e1.ics", 1}, {"e1.ics", 2}};
  e.display_name = "Plan";
  e.icalendar = kEventText;
  // Per-account entries have no counterpart in a version 1 event record.
  e.list40 = {{7, 1, 5, true}};
  e.preferences = {{7, 1, "BEGIN:VALARM\r\nEND:VALARM\r\n"}};
  e.flags = 0x3;
  e.dead_properties = display_name_property("Plan");
  e.timestamps = {13, 23};
  e.schedule_tag = 4u;
  v1r::CalendarEventRecord ve;
  ve.document_id = 1;
  ve.hrefs = {{2, "e1.ics"}, {1, "e1.ics"}};
  ve.display_name = "Plan";
  ve.icalendar = kEventTextRewritten;
  ve.flags = 0x203;
  ve.dead_properties = display_name_property("Plan");
  ve.timestamps = {13, 23};
  ve.schedule_tag = 4u;
  out.push_back({C::CalendarEvent, e, ve});

  rec::CalendarEventNotification n;
  n.document_id = 1;
  n.icalendar = kEventText;
  // Without its flag the stored event id is no event id.
  n.flag = false;
  n.event_id = 5;
  n.changed_by = std::string("jo@example.org");
  n.number16 = 2;
  n.timestamps = {14, 24};
  v1r::CalendarEventNotificationRecord vn;
  vn.document_id = 1;
  vn.icalendar = kEventText;
  vn.changed_by = std::string("jo@example.org");
  vn.flags = 2;
  vn.timestamps = {14, 24};
  out.push_back({C::CalendarEventNotification, n, vn});

  rec::ContactCard k;
  k.document_id = 1;
  k.hrefs = {{"k.vcf", 1}};
  k.display_name = "Jo";
  k.vcard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jo\r\nEND:VCARD\r\n";
  k.timestamps = {15, 25};
  v1r::ContactCardRecord vk;
  vk.document_id = 1;
  vk.hrefs = {{1, "k.vcf"}};
  vk.display_name = "Jo";
  vk.vcard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jo\r\nEND:VCARD\r\n";
  vk.timestamps = {15, 25};
  out.push_back({C::ContactCard, k, vk});
  return out;
}

std::vector<BothForms> both_forms() {
  namespace v1r = source_v1::records;
  std::vector<BothForms> out;
  rec::Mailbox m{1, "Inbox", 3u, "inbox", 5u, 9, {2, 1}, {{7, 0x1F}}};
  v1r::MailboxRecord vm{1, "Inbox", 3u, 5u, 9, {1, 2}, {{0x1F, 7}}, "inbox"};
  out.push_back({model::Collection::Mailbox, m, vm});
  rec::Identity i{1, "Jo", "jo@example.org", std::vector<model::records::EmailAddress>{{"Jo", "r@example.org"}}, std::nullopt,
                  "text", "<p>html</p>"};
  v1r::IdentityRecord vi{1, "Jo", "jo@example.org", std::vector<v1r::IdentityAddress>{{"Jo", "r@example.org"}},
                         std::nullopt, "text", "<p>html</p>"};
  out.push_back({model::Collection::Identity, i, vi});
  rec::EmailSubmission sub;
  sub.document_id = 1;
  sub.ids = {1, 2, 3};
  sub.time = 99;
  sub.sender = {"a@example.org", std::nullopt};
  sub.recipients = {{"b@example.org", std::nullopt}};
  sub.delivery_status = {{"b@example.org", "250 ok", 1, 0}};
  v1r::EmailSubmissionRecord vsub;
  vsub.document_id = 1;
  vsub.ids = {1, 2, 3};
  vsub.time = 99;
  vsub.sender = {"a@example.org", std::nullopt};
  vsub.recipients = {{"b@example.org", std::nullopt}};
  vsub.delivery = {{"b@example.org", "250 ok", 1, 0}};
  out.push_back({model::Collection::EmailSubmission, sub, vsub});
  rec::SieveScript script{1, "main", {}, 10, rec::VacationResponse{1u, std::nullopt, "away", std::nullopt, std::nullopt}};
  v1r::SieveScriptRecord vscript{1, "main", {}, 10, v1r::VacationResponse{1u, std::nullopt, "away", std::nullopt, std::nullopt}};
  out.push_back({model::Collection::SieveScript, script, vscript});
  rec::Email e;
  e.document_id = 1;
  e.keywords = {"$seen"};
  e.mailboxes = {{1, 4}};
  e.header_offset = 2;
  e.headers = {'X', ':', ' ', 'y'};
  e.size = 50;
  v1r::EmailRecord ve;
  ve.document_id = 1;
  ve.keywords = {"$seen"};
  ve.mailboxes = {{1, 4}};
  ve.header_offset = 2;
  ve.headers = "X: y";
  ve.size = 50;
  out.push_back({model::Collection::Email, e, ve});
  for (auto& forms : groupware_forms()) out.push_back(std::move(forms));
  return out;
}

TEST(CompareObjects, BothSourceFormsCompareInEitherDirection) {
  for (const auto& forms : both_forms()) {
    const auto name = model::collection_name(forms.collection);
    MismatchSink sink;
    MismatchRecorder recorder(sink, forms.collection);
    const auto old_form = batch_of(forms.collection, {object_of(1, forms.v016)});
    const auto new_form = batch_of(forms.collection, {object_of(1, forms.v1)});
    ASSERT_TRUE(compare_objects(rules(), old_form, new_form, ExplanationIndex{}, recorder).has_value()) << name;
    ASSERT_TRUE(compare_objects(rules(), new_form, old_form, ExplanationIndex{}, recorder).has_value()) << name;
    EXPECT_TRUE(sink.items.empty()) << name << ": " << (sink.items.empty() ? "" : sink.items[0].message);
  }
}

TEST(CompareObjects, GroupwareRecordsOfVersionOneDifferInOneField) {
  namespace v1r = source_v1::records;
  using C = model::Collection;
  struct Case {
    C collection;
    std::function<void(model::ObjectValue&)> change;
    std::string message;
  };
  const Case cases[] = {
      {C::Calendar, [](model::ObjectValue& v) { std::get<v1r::CalendarRecord>(v).acls[1].first = 0x3F; },
       "differs in the target: acls"},
      {C::Calendar,
       [](model::ObjectValue& v) { std::get<v1r::CalendarRecord>(v).preferences[0].default_alerts[0].number = 2; },
       "differs in the target: preferences"},
      {C::AddressBook, [](model::ObjectValue& v) { std::get<v1r::AddressBookRecord>(v).subscribers = {9, 9}; },
       "differs in the target: subscribers"},
      {C::FileNode, [](model::ObjectValue& v) { std::get<v1r::FileNodeRecord>(v).file->flag = 0; },
       "differs in the target: file"},
      {C::FileNode,
       [](model::ObjectValue& v) { std::get<v1r::FileNodeRecord>(v).dead_properties = display_name_property("B"); },
       "differs in the target: deadProperties"},
      {C::CalendarEvent, [](model::ObjectValue& v) { std::get<v1r::CalendarEventRecord>(v).timestamps.modified = 99; },
       "differs in the target: timestamps"},
      {C::CalendarEvent,
       [](model::ObjectValue& v) {
         auto& e = std::get<v1r::CalendarEventRecord>(v);
         e.icalendar.replace(e.icalendar.find("Plan"), 4, "Talk");
       },
       "differs in the target: icalendar"},
      {C::CalendarEventNotification,
       [](model::ObjectValue& v) { std::get<v1r::CalendarEventNotificationRecord>(v).event_id = 5u; },
       "differs in the target: eventId"},
      {C::CalendarEventNotification,
       [](model::ObjectValue& v) { std::get<v1r::CalendarEventNotificationRecord>(v).changed_by = 7u; },
       "differs in the target: changedBy"},
      {C::ContactCard,
       [](model::ObjectValue& v) {
         std::get<v1r::ContactCardRecord>(v).vcard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Al\r\nEND:VCARD\r\n";
       },
       "differs in the target: vcard"},
      {C::ContactCard, [](model::ObjectValue& v) { std::get<v1r::ContactCardRecord>(v).hrefs = {{2, "k.vcf"}}; },
       "differs in the target: hrefs"},
  };
  const auto forms = groupware_forms();
  for (const auto& c : cases) {
    const auto found =
        std::find_if(forms.begin(), forms.end(), [&](const BothForms& f) { return f.collection == c.collection; });
    ASSERT_NE(found, forms.end());
    model::ObjectValue changed = found->v1;
    c.change(changed);
    MismatchSink sink;
    MismatchRecorder recorder(sink, c.collection);
    ASSERT_TRUE(compare_objects(rules(), batch_of(c.collection, {object_of(1, found->v016)}),
                                batch_of(c.collection, {object_of(1, changed)}), ExplanationIndex{}, recorder)
                    .has_value());
    ASSERT_EQ(sink.items.size(), 1u) << c.message;
    EXPECT_EQ(sink.items[0].message, c.message);
  }
}

TEST(CompareObjects, EventEntriesCountOnlyBetweenTwoVersionZeroRecords) {
  using C = model::Collection;
  const auto forms = groupware_forms();
  const auto found =
      std::find_if(forms.begin(), forms.end(), [](const BothForms& f) { return f.collection == C::CalendarEvent; });
  ASSERT_NE(found, forms.end());
  auto other = std::get<rec::CalendarEvent>(found->v016);
  other.list40.clear();
  MismatchSink sink;
  MismatchRecorder recorder(sink, C::CalendarEvent);
  ASSERT_TRUE(compare_objects(rules(), batch_of(C::CalendarEvent, {object_of(1, found->v016)}),
                              batch_of(C::CalendarEvent, {object_of(1, other)}), ExplanationIndex{}, recorder)
                  .has_value());
  ASSERT_EQ(sink.items.size(), 1u);
  EXPECT_EQ(sink.items[0].message, "differs in the target: preferences");
}

TEST(CompareObjects, ListsAHundredPerCollection) {
  using C = model::Collection;
  std::vector<model::SourceObject> source, target;
  for (uint32_t id = 0; id < 150; ++id) {
    rec::CalendarEvent e;
    e.document_id = id;
    e.display_name = "Meeting";
    source.push_back(object_of(id, e));
    e.display_name = "Call";
    target.push_back(object_of(id, e));
  }
  MismatchSink sink;
  MismatchRecorder recorder(sink, C::CalendarEvent);
  ASSERT_TRUE(compare_objects(rules(), batch_of(C::CalendarEvent, std::move(source)), batch_of(C::CalendarEvent, std::move(target)),
                              ExplanationIndex{}, recorder)
                  .has_value());
  recorder.summarise_as("50 more calendarEvent mismatches are not listed");
  EXPECT_EQ(sink.items.size(), 101u);
  EXPECT_EQ(recorder.not_listed(), 50u);
  EXPECT_EQ(sink.mismatches, 150u);
  EXPECT_EQ(sink.items[0].message, "differs in the target: displayName");
}

TEST(CompareObjects, OtherKindTargetAndUnknownForms) {
  using C = model::Collection;
  MismatchSink sink;
  MismatchRecorder recorder(sink, C::Email);
  rec::Email a;
  ASSERT_TRUE(compare_objects(rules(), batch_of(C::Email, {object_of(1, a), object_of(2, a)}), batch_of(C::Mailbox, {}),
                              ExplanationIndex{}, recorder)
                  .has_value());
  EXPECT_EQ(sink.mismatches, 2u);
  auto failed = compare_objects(rules(), batch_of(C::Email, {object_of(1, a)}),
                                batch_of(C::Email, {object_of(1, rec::Mailbox{})}), ExplanationIndex{}, recorder);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), model::Error::fatal("the comparison of email objects is not yet available"));
}

}  // namespace
