// The mailbox, identity and e-mail submission writers: each copies the
// decoded version 0.16 record into the version 1 value, derives the value's
// index items from its archive and stores it by the shared write cycle.
//
//   mailbox     parent + 1 (0 at the top), sortOrder, uidValidity,
//               subscribers, grants, role code (0 when unknown, reported)
//   identity    every field unchanged
//   submission  every field unchanged
#include <fmt/format.h>

#include <string_view>

#include "model/records/v016/mail.h"
#include "adapter_v1/store_error.h"
#include "platform/try.h"
#include "target_v1/write_context.h"
#include "v1/email/archived_values.h"
#include "v1/email/index_items.h"

namespace target_v1::mail {
namespace {

using v1::common::storage::IndexItem;
using writer::ObjectWriteBatch;
using writer::WriteContext;

using MailItemsOf = v1::store::Result<std::vector<IndexItem>> (*)(v1::store::ByteView archive);

// The role names of version 1 in code order (code = position + 1).
constexpr std::string_view kMailboxRoles[] = {"inbox",   "trash",     "junk",  "drafts", "archive", "sent",
                                              "shared",  "important", "memos", "scheduled", "snoozed"};

char lower_ascii_byte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

uint16_t mailbox_role_code(std::string_view role) {
  if (role.size() < 4 || role.size() > 9) return 0;
  for (std::size_t i = 0; i < std::size(kMailboxRoles); ++i) {
    const std::string_view name = kMailboxRoles[i];
    if (name.size() != role.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) same = lower_ascii_byte(role[k]) == name[k];
    if (same) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}

namespace {

template <class Record>
model::Result<const Record*> decoded_record(const model::SourceObject& object, model::Collection collection) {
  const auto* record = object.get_if<Record>();
  if (record == nullptr) {
    return std::unexpected(model::Error::fatal(
        fmt::format("a {} object of the batch does not hold a decoded v0.16 {} record",
                    model::collection_name(collection), model::collection_name(collection))));
  }
  return record;
}

v1::store::Result<std::vector<IndexItem>> mailbox_items_of(v1::store::ByteView archive) {
  TW_TRY(const auto view, v1::email::ArchivedMailbox::view(archive));
  return v1::email::mailbox_index_items(view);
}

v1::store::Result<std::vector<IndexItem>> identity_items_of(v1::store::ByteView) {
  return std::vector<IndexItem>{v1::common::storage::item::LogItem{5, std::nullopt}};
}

v1::store::Result<std::vector<IndexItem>> submission_items_of(v1::store::ByteView archive) {
  TW_TRY(const auto view, v1::email::ArchivedSubmission::view(archive));
  return v1::email::submission_index_items(view);
}

v1::store::Result<std::vector<IndexItem>> sieve_script_items_of(v1::store::ByteView archive) {
  return sieve_script_items(archive);
}

// The validator of a stored value without a check value: the views check
// every piece their items read.
v1::store::PayloadCheck mail_payload_check(MailItemsOf items_of) {
  return [items_of](v1::store::ByteView payload) -> std::expected<void, std::string> {
    if (!items_of(payload)) return std::unexpected(std::string("failed without error information"));
    return {};
  };
}

// Steps 2 to 8 of the write cycle for one archived mail value.
template <class Value>
model::Result<void> store_mail_object(WriteContext& context, ObjectWriteBatch& batch, model::Collection collection,
                                      uint32_t document_id, const Value& value, std::size_t root_size,
                                      MailItemsOf items_of) {
  auto archive = v1::email::archive_value(value);
  if (!archive) {
    // The serializer reports the archive failure as a store error.
    auto failed = v1::email::serialize(value, batch.batch);
    if (!failed) return std::unexpected(adapter_v1::from_v1_store(std::move(failed.error())));
    return std::unexpected(model::Error::fatal(archive.error()));
  }
  auto new_items = items_of(*archive);
  if (!new_items) return std::unexpected(adapter_v1::from_v1_store(std::move(new_items.error())));

  TW_TRY(auto existing, writer::read_existing(context, collection, document_id));
  writer::select_object(batch, collection, document_id);
  if (existing) {
    TW_TRY(const auto opened, writer::open_existing(std::move(*existing), root_size, mail_payload_check(items_of)));
    auto old_items = items_of(opened.archive.payload);
    if (!old_items) return std::unexpected(adapter_v1::from_v1_store(std::move(old_items.error())));
    writer::assert_existing(batch, opened.archive);
    writer::update_index_items(batch, context.principal, std::move(*old_items), std::move(*new_items));
  } else {
    writer::insert_index_items(batch, context.principal, std::move(*new_items));
  }
  auto written = v1::email::serialize(value, batch.batch);
  if (!written) return std::unexpected(adapter_v1::from_v1_store(std::move(written.error())));
  writer::finish_object(batch, ObjectWriteBatch::kObjectWeight);
  return {};
}

v1::email::MailboxValue mailbox_value(const model::records::v016::Mailbox& m) {
  v1::email::MailboxValue v;
  v.name = m.name;
  v.parent_id = m.parent ? *m.parent + 1 : 0;
  v.number = m.sort_order;
  v.value = m.uid_validity;
  v.list = m.subscribers;
  v.access.reserve(m.acls.size());
  for (const auto& [account, rights] : m.acls) v.access.push_back({account, rights});
  if (m.role) v.flags = mailbox_role_code(*m.role);
  return v;
}

v1::email::IdentityValue identity_value(const model::records::v016::Identity& i) {
  const auto addresses = [](const std::optional<std::vector<model::records::EmailAddress>>& list) {
    std::optional<std::vector<v1::email::IdentityValue::Address>> out;
    if (!list) return out;
    out.emplace();
    out->reserve(list->size());
    for (const auto& a : *list) out->push_back({a.name, a.email});
    return out;
  };
  v1::email::IdentityValue v;
  v.name = i.name;
  v.email = i.email;
  v.reply_to = addresses(i.reply_to);
  v.bcc = addresses(i.bcc);
  v.text_signature = i.text_signature;
  v.html_signature = i.html_signature;
  return v;
}

v1::email::SubmissionValue submission_value(const model::records::v016::EmailSubmission& s) {
  const auto address = [](const model::records::SubmissionAddress& a) {
    return v1::email::SubmissionValue::Address{a.email, a.parameters};
  };
  v1::email::SubmissionValue v;
  v.ids = s.ids;
  v.time = s.time;
  v.number = s.number;
  v.undo_status = s.undo_status;
  v.sender = address(s.sender);
  v.recipients.reserve(s.recipients.size());
  for (const auto& r : s.recipients) v.recipients.push_back(address(r));
  v.delivery.reserve(s.delivery_status.size());
  for (const auto& d : s.delivery_status) v.delivery.push_back({d.recipient, d.smtp_reply, d.delivered, d.displayed});
  return v;
}

}  // namespace

model::Result<void> write_mailboxes(WriteContext& context, const std::vector<model::SourceObject>& objects) {
  constexpr auto kCollection = model::Collection::Mailbox;
  ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  for (const auto& object : objects) {
    TW_TRY(const auto* record, decoded_record<model::records::v016::Mailbox>(object, kCollection));
    const v1::email::MailboxValue value = mailbox_value(*record);
    if (record->role && value.flags == 0) {
      context.items.push_back(writer::report_item(
          kCollection, object.document_id, fmt::format("mailbox role {} has no v1 equivalent", *record->role),
          model::ReportCategory::Dropped, model::Severity::Warning,
          model::Explanation::simple(model::Explanation::Kind::MailboxRole)));
    }
    TW_CHECK(store_mail_object(context, batch, kCollection, object.document_id, value,
                               v1::email::kMailboxRoot, mailbox_items_of));
  }
  return writer::commit(context.store, batch);
}

model::Result<void> write_identities(WriteContext& context, const std::vector<model::SourceObject>& objects) {
  constexpr auto kCollection = model::Collection::Identity;
  ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  for (const auto& object : objects) {
    TW_TRY(const auto* record, decoded_record<model::records::v016::Identity>(object, kCollection));
    TW_CHECK(store_mail_object(context, batch, kCollection, object.document_id, identity_value(*record),
                               v1::email::kIdentityRoot, identity_items_of));
  }
  return writer::commit(context.store, batch);
}

model::Result<void> write_email_submissions(WriteContext& context, const std::vector<model::SourceObject>& objects) {
  constexpr auto kCollection = model::Collection::EmailSubmission;
  ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  for (const auto& object : objects) {
    TW_TRY(const auto* record, decoded_record<model::records::v016::EmailSubmission>(object, kCollection));
    TW_CHECK(store_mail_object(context, batch, kCollection, object.document_id, submission_value(*record),
                               v1::email::kSubmissionRoot, submission_items_of));
  }
  return writer::commit(context.store, batch);
}

model::Result<void> delete_stored_object(WriteContext& context, ObjectWriteBatch& batch, model::Collection collection,
                                         uint32_t document_id, v1::store::Archive stored) {
  std::size_t root_size = 0;
  MailItemsOf items_of = nullptr;
  switch (collection) {
    case model::Collection::Mailbox:
      root_size = v1::email::kMailboxRoot;
      items_of = mailbox_items_of;
      break;
    case model::Collection::Identity:
      root_size = v1::email::kIdentityRoot;
      items_of = identity_items_of;
      break;
    case model::Collection::EmailSubmission:
      root_size = v1::email::kSubmissionRoot;
      items_of = submission_items_of;
      break;
    case model::Collection::SieveScript:
      root_size = v1::email::kSieveScriptRoot;
      items_of = sieve_script_items_of;
      break;
    default:
      return std::unexpected(model::Error::fatal(
          fmt::format("{} objects are not removed as mail objects", model::collection_name(collection))));
  }
  TW_TRY(const auto opened, writer::open_existing(std::move(stored), root_size, mail_payload_check(items_of)));
  auto items = items_of(opened.archive.payload);
  if (!items) return std::unexpected(adapter_v1::from_v1_store(std::move(items.error())));
  writer::select_object(batch, collection, document_id);
  writer::assert_existing(batch, opened.archive);
  for (auto& item : *items) {
    v1::common::storage::IndexBuilder::apply_item(batch.batch, std::move(item), context.principal.id,
                                                  context.principal.tenant, false);
  }
  batch.batch.clear(v1::store::Property{50});
  return {};
}

}  // namespace target_v1::mail
