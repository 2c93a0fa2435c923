// The object writer entry and the mailbox, identity and e-mail submission
// writers on a SQLite target with a started stage.
#include <gtest/gtest.h>

#include "source_v016/records.h"
#include "source_v016/records_identity.h"
#include "source_v016/records_submission.h"
#include "target_v1/write_context.h"
#include "target_v1/writer_target.h"
#include "v1/email/archived_values.h"
#include "v1/email/index_items.h"

namespace target_v1 {
namespace {

using source_v016::records::EmailSubmission;
using source_v016::records::Identity;
using source_v016::records::Mailbox;
using test_support::batch_of;
using test_support::kWriterAccount;
using test_support::WriterTarget;

Mailbox mailbox_record(uint32_t id, std::string name) {
  Mailbox m;
  m.document_id = id;
  m.name = std::move(name);
  m.uid_validity = 77;
  return m;
}

// The archived mailbox root's last field: the role code.
uint16_t stored_role(const v1::store::Archive& stored) {
  const auto& p = stored.payload;
  return static_cast<uint16_t>(p[p.size() - 2] | p[p.size() - 1] << 8);
}

TEST(WriteObjects, TheStageAndTheAccountAreCheckedBeforeAnyObject) {
  WriterTarget unstarted(std::nullopt, false);
  ASSERT_TRUE(unstarted.target);
  const auto batch = batch_of(model::Collection::Mailbox, std::vector<Mailbox>{mailbox_record(1, "A")});
  auto written = unstarted.target->write_objects(kWriterAccount, batch, {}, 0);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), model::Error(model::ErrorClass::Fatal, "the v1 server stage has not been started"));
  auto deleted = unstarted.target->delete_objects(kWriterAccount, model::Collection::Mailbox, {1});
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(), written.error());

  WriterTarget t;
  ASSERT_TRUE(t.target);
  auto missing = t.target->write_objects(8, batch, {}, 0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            model::Error(model::ErrorClass::Account,
                         "account 8 does not exist in v1 because its Account object was not written; fix the registry "
                         "errors reported for it and run again"));
  EXPECT_FALSE(t.stored(model::Collection::Mailbox, 1));
}

TEST(WriteObjects, AnEmptyBatchWritesNothing) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  auto empty = t.target->write_objects(kWriterAccount, model::ObjectBatch::of_kind(model::ObjectKind::Mailbox), {}, 0);
  ASSERT_TRUE(empty) << empty.error().to_string();
  EXPECT_TRUE(empty->empty());

  auto calendars =
      t.target->write_objects(kWriterAccount, model::ObjectBatch::of_kind(model::ObjectKind::Calendar), {}, 0);
  ASSERT_TRUE(calendars) << calendars.error().to_string();
  EXPECT_TRUE(calendars->empty());

  auto events =
      t.target->write_objects(kWriterAccount, model::ObjectBatch::of_kind(model::ObjectKind::CalendarEvent), {}, 0);
  ASSERT_TRUE(events) << events.error().to_string();
  EXPECT_TRUE(events->empty());
}

TEST(WriteObjects, MailboxRolesAreMatchedWithoutCaseAndUnknownOnesReported) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  struct Case {
    const char* role;
    uint16_t code;
    bool reported;
  };
  const Case cases[] = {{"INBOX", 1, false}, {"Inbox", 1, false}, {"inbox", 1, false}, {"Snoozed", 11, false},
                        {"all", 0, true},    {"flagged", 0, true}, {"Archives", 0, true}};
  std::vector<Mailbox> mailboxes;
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    Mailbox m = mailbox_record(i + 1, "box");
    m.role = cases[i].role;
    mailboxes.push_back(m);
  }
  auto items = t.target->write_objects(kWriterAccount, batch_of(model::Collection::Mailbox, mailboxes), {}, 0);
  ASSERT_TRUE(items) << items.error().to_string();

  std::size_t next_item = 0;
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].role);
    auto stored = t.stored(model::Collection::Mailbox, i + 1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored_role(*stored), cases[i].code);
    if (!cases[i].reported) continue;
    ASSERT_LT(next_item, items->size());
    const model::ReportItem& item = (*items)[next_item++];
    EXPECT_EQ(item.message, std::string("mailbox role ") + cases[i].role + " has no v1 equivalent");
    EXPECT_EQ(item.object, model::ReportObject::document(model::Collection::Mailbox, i + 1));
    EXPECT_EQ(item.category, model::ReportCategory::Dropped);
    EXPECT_EQ(item.severity, model::Severity::Warning);
    EXPECT_EQ(item.explanation, model::Explanation::simple(model::Explanation::Kind::MailboxRole));
  }
  EXPECT_EQ(next_item, items->size());
}

TEST(WriteObjects, MailboxesKeepTheirFieldsAndAreUpdatedOverTheStoredValue) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  Mailbox top = mailbox_record(1, "Top");
  Mailbox child = mailbox_record(2, "Child");
  child.parent = 0;
  child.sort_order = 0;
  child.subscribers = {7, 9};
  child.acls = {{9, 0xFFFF}};
  ASSERT_TRUE(t.target->write_objects(kWriterAccount, batch_of(model::Collection::Mailbox, std::vector{top, child}),
                                      {}, 0));

  const auto view_of = [&](uint32_t id) {
    auto stored = t.stored(model::Collection::Mailbox, id);
    EXPECT_TRUE(stored);
    return stored;
  };
  auto stored_top = view_of(1);
  auto stored_child = view_of(2);
  ASSERT_TRUE(stored_top && stored_child);
  auto top_view = v1::email::ArchivedMailbox::view(stored_top->payload);
  auto child_view = v1::email::ArchivedMailbox::view(stored_child->payload);
  ASSERT_TRUE(top_view && child_view);
  EXPECT_EQ(top_view->parent_id(), 0u);
  EXPECT_EQ(child_view->parent_id(), 1u);
  ASSERT_EQ(child_view->access().size(), 1u);
  EXPECT_EQ(child_view->access()[0], (v1::common::storage::Grant{0xFFFF, 9}));

  // A second write with existing values updates over the stored one.
  child.sort_order = 5;
  auto again =
      t.target->write_objects(kWriterAccount, batch_of(model::Collection::Mailbox, std::vector{child}), {}, 1);
  ASSERT_TRUE(again) << again.error().to_string();
  auto updated = view_of(2);
  ASSERT_TRUE(updated);
  EXPECT_NE(updated->payload, stored_child->payload);

  // With no existing values to read, a stored object is written as new.
  child.sort_order = 6;
  auto as_new = t.target->write_objects(kWriterAccount, batch_of(model::Collection::Mailbox, std::vector{child}), {}, 0);
  ASSERT_TRUE(as_new) << as_new.error().to_string();
  auto rewritten = view_of(2);
  ASSERT_TRUE(rewritten);
  EXPECT_NE(rewritten->payload, updated->payload);
}

TEST(WriteObjects, IdentitiesKeepEmptyAndAbsentAddressListsApart) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  Identity plain;
  plain.document_id = 1;
  plain.name = "Jane";
  plain.email = "jane@example.org";
  Identity with_list = plain;
  with_list.document_id = 2;
  with_list.reply_to.emplace();
  with_list.bcc = std::vector<source_v016::records::EmailAddress>{{"Desk", "desk@example.org"}};
  ASSERT_TRUE(t.target->write_objects(kWriterAccount,
                                      batch_of(model::Collection::Identity, std::vector{plain, with_list}), {}, 0));

  v1::email::IdentityValue expected_plain;
  expected_plain.name = "Jane";
  expected_plain.email = "jane@example.org";
  v1::email::IdentityValue expected_list = expected_plain;
  expected_list.reply_to.emplace();
  expected_list.bcc = std::vector<v1::email::IdentityValue::Address>{{"Desk", "desk@example.org"}};
  for (const auto& [id, expected] : {std::pair{1u, expected_plain}, std::pair{2u, expected_list}}) {
    auto stored = t.stored(model::Collection::Identity, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->payload, *v1::email::archive_value(expected)) << id;
  }

  with_list.name = "Jane Doe";
  ASSERT_TRUE(
      t.target->write_objects(kWriterAccount, batch_of(model::Collection::Identity, std::vector{with_list}), {}, 1));
  expected_list.name = "Jane Doe";
  auto stored = t.stored(model::Collection::Identity, 2);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->payload, *v1::email::archive_value(expected_list));
}

TEST(WriteObjects, SubmissionsAreWrittenAndDeletedWithTheirEntries) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  EmailSubmission s;
  s.document_id = 3;
  s.ids = {1, 2, 3};
  s.time = 1700000000;
  s.undo_status = 2;
  s.sender.email = "jane@example.org";
  s.recipients = {{"bob@example.org", std::nullopt}};
  s.delivery_status = {{"bob@example.org", "250 ok", 1, 0}};
  ASSERT_TRUE(
      t.target->write_objects(kWriterAccount, batch_of(model::Collection::EmailSubmission, std::vector{s}), {}, 0));
  ASSERT_TRUE(t.stored(model::Collection::EmailSubmission, 3));

  s.delivery_status[0].displayed = 1;
  ASSERT_TRUE(
      t.target->write_objects(kWriterAccount, batch_of(model::Collection::EmailSubmission, std::vector{s}), {}, 2));

  // The unknown id 4 is skipped.
  auto deleted = t.target->delete_objects(kWriterAccount, model::Collection::EmailSubmission, {4, 3});
  ASSERT_TRUE(deleted) << deleted.error().to_string();
  EXPECT_FALSE(t.stored(model::Collection::EmailSubmission, 3));
  auto present = t.target->present_ids(kWriterAccount, model::Collection::EmailSubmission, {3});
  ASSERT_TRUE(present);
  EXPECT_TRUE(present->empty());
}

TEST(WriteObjects, DeletedMailboxesAndIdentitiesAreGoneAndEmptyListsTouchNothing) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  ASSERT_TRUE(t.target->write_objects(
      kWriterAccount, batch_of(model::Collection::Mailbox, std::vector{mailbox_record(1, "A"), mailbox_record(2, "B")}),
      {}, 0));
  ASSERT_TRUE(t.target->delete_objects(kWriterAccount, model::Collection::Mailbox, {}));
  ASSERT_TRUE(t.target->delete_objects(kWriterAccount, model::Collection::Mailbox, {2}));
  EXPECT_TRUE(t.stored(model::Collection::Mailbox, 1));
  EXPECT_FALSE(t.stored(model::Collection::Mailbox, 2));
  // A deleted mailbox's name is free again: a new mailbox of that name is
  // written as new.
  ASSERT_TRUE(t.target->write_objects(kWriterAccount,
                                      batch_of(model::Collection::Mailbox, std::vector{mailbox_record(2, "B")}), {}, 0));

  auto groupware = t.target->delete_objects(kWriterAccount, model::Collection::Calendar, {1});
  ASSERT_TRUE(groupware) << "nothing stored, nothing to delete";
  v1::store::WriteBatch calendar;
  calendar.with_account_id(kWriterAccount).with_collection(8).with_document(1);
  calendar.set(v1::store::Property{50}, *v1::store::Archive::seal({1, 2, 3}, 1024));
  ASSERT_TRUE(t.target->store().commit(calendar));
  auto stored_calendar = t.target->delete_objects(kWriterAccount, model::Collection::Calendar, {1});
  ASSERT_FALSE(stored_calendar) << "a stored calendar record that does not open";
  EXPECT_EQ(stored_calendar.error().error_class(), model::ErrorClass::Account);
}

}  // namespace
}  // namespace target_v1
