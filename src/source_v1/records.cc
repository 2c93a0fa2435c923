#include "source_v1/records.h"

#include <array>

#include "model/error_context.h"
#include "adapter_v1/store_error.h"
#include "generic/store/archive_validator.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "source_v1/record_fields.h"
#include "source_v1/records_groupware.h"
#include "v1/email/message_data.h"
#include "v1/email/metadata_row.h"
#include "v1/store/archive.h"
#include "v1/store/archive_access.h"
#include "v1/store/stored_object_checks.h"
#include "v1/types/archived_string.h"
#include "v1/types/keyword_set.h"

namespace source_v1::records {
namespace {

constexpr std::array<std::string_view, 12> kMailboxRoles{
    "",       "inbox", "trash",     "junk",  "drafts",    "archive",
    "sent",   "shared", "important", "memos", "scheduled", "snoozed"};

std::expected<void, std::string> validator_result(const generic::store::ArchiveValidator& v) {
  if (!v.ok()) return std::unexpected(std::string("failed without error information"));
  return {};
}

std::expected<void, std::string> validate_mailbox_payload(v1::store::ByteView payload) {
  generic::store::ArchiveValidator v(payload);
  std::size_t r = 0;
  if (v.root(v1::store::archived_root::kMailbox, 1, r)) {
    v.string(r);
    v.tag(r + 12, 1);
    v.plain_list(r + 21, 4, 1);
    v.plain_list(r + 29, 12, 1);
  }
  return validator_result(v);
}

v1::store::Result<model::SourceObject> decode_mailbox_record(const RecordInput& input) {
  TW_TRY(auto opened, open_record(input.value, v1::store::archived_root::kMailbox, validate_mailbox_payload));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  MailboxRecord m;
  m.document_id = input.document_id;
  m.name = f.text(0);
  const uint32_t parent = f.fixed<uint32_t>(8);
  if (parent != 0) m.parent = parent - 1;
  m.sort_order = f.optional_fixed<uint32_t>(12);
  m.uid_validity = f.fixed<uint32_t>(17);
  for (std::size_t at : f.list(21, 4)) m.subscribers.push_back(f.at(at).fixed<uint32_t>(0));
  for (std::size_t at : f.list(29, 12)) {
    RecordFields grant = f.at(at);
    m.acls.emplace_back(grant.fixed<uint64_t>(4), grant.fixed<uint32_t>(0));
  }
  m.role = mailbox_role(f.fixed<uint16_t>(37));
  if (!ok) return std::unexpected(record_copy_error(payload));
  return model::SourceObject(input.document_id, false, std::move(m));
}

// Identity: name 0, e-mail 8, reply-to 16 and bcc 25 (optional lists of
// 17-byte addresses: name tag 0, name 1, e-mail 9), signatures 34 and 42.
std::expected<void, std::string> validate_identity_payload(v1::store::ByteView payload) {
  generic::store::ArchiveValidator v(payload);
  std::size_t r = 0;
  if (v.root(v1::store::archived_root::kIdentity, 1, r)) {
    auto address = [&v](std::size_t a) {
      if (v.optional(a)) v.string(a + 1);
      v.string(a + 9);
    };
    v.string(r);
    v.string(r + 8);
    if (v.optional(r + 16)) v.list(r + 17, 17, 1, address);
    if (v.optional(r + 25)) v.list(r + 26, 17, 1, address);
    v.string(r + 34);
    v.string(r + 42);
  }
  return validator_result(v);
}

std::optional<std::vector<IdentityAddress>> read_identity_addresses(RecordFields& f, std::size_t at) {
  if (f.u8(at) == 0) return std::nullopt;
  std::vector<IdentityAddress> out;
  for (std::size_t pos : f.list(at + 1, 17)) {
    RecordFields a = f.at(pos);
    out.push_back({a.optional_text(0), a.text(9)});
  }
  return out;
}

v1::store::Result<model::SourceObject> decode_identity_record(const RecordInput& input) {
  TW_TRY(auto opened, open_record(input.value, v1::store::archived_root::kIdentity, validate_identity_payload));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  IdentityRecord m;
  m.document_id = input.document_id;
  m.name = f.text(0);
  m.email = f.text(8);
  m.reply_to = read_identity_addresses(f, 16);
  m.bcc = read_identity_addresses(f, 25);
  m.text_signature = f.text(34);
  m.html_signature = f.text(42);
  if (!ok) return std::unexpected(record_copy_error(payload));
  model::SourceObject object(input.document_id, false);
  object.field_lengths = {m.text_signature.size(), m.html_signature.size()};
  object.value = std::move(m);
  return object;
}

// E-mail submission: ids 0, 4, 8; time 12; optional number 20; status 29;
// sender 30; recipients 47 (17-byte envelope addresses: e-mail 0, optional
// list of 17-byte parameters at 8: name 0, optional value 8); deliveries 55
// (18 bytes: recipient 0, reply 8, two status bytes 16 and 17).
std::expected<void, std::string> validate_submission_payload(v1::store::ByteView payload) {
  generic::store::ArchiveValidator v(payload);
  std::size_t r = 0;
  if (v.root(v1::store::archived_root::kEmailSubmission, 1, r)) {
    auto parameter = [&v](std::size_t q) {
      v.string(q);
      if (v.optional(q + 8)) v.string(q + 9);
    };
    auto envelope = [&v, &parameter](std::size_t a) {
      v.string(a);
      if (v.optional(a + 8)) v.list(a + 9, 17, 1, parameter);
    };
    v.optional(r + 20);
    v.tag(r + 29, 2);
    envelope(r + 30);
    v.list(r + 47, 17, 1, envelope);
    v.list(r + 55, 18, 1, [&v](std::size_t q) {
      v.string(q);
      v.string(q + 8);
    });
  }
  return validator_result(v);
}

EnvelopeAddress read_envelope_address(RecordFields a) {
  EnvelopeAddress out;
  out.email = a.text(0);
  if (a.u8(8) != 0) {
    out.parameters.emplace();
    for (std::size_t pos : a.list(9, 17)) {
      RecordFields q = a.at(pos);
      std::string name = q.text(0);
      out.parameters->emplace_back(std::move(name), q.optional_text(8));
    }
  }
  return out;
}

v1::store::Result<model::SourceObject> decode_submission_record(const RecordInput& input) {
  TW_TRY(auto opened, open_record(input.value, v1::store::archived_root::kEmailSubmission, validate_submission_payload));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  EmailSubmissionRecord m;
  m.document_id = input.document_id;
  m.ids = {f.fixed<uint32_t>(0), f.fixed<uint32_t>(4), f.fixed<uint32_t>(8)};
  m.time = f.fixed<uint64_t>(12);
  m.number = f.optional_fixed<uint64_t>(20);
  m.undo_status = f.u8(29);
  m.sender = read_envelope_address(f.at(opened.root_offset + 30));
  for (std::size_t pos : f.list(47, 17)) m.recipients.push_back(read_envelope_address(f.at(pos)));
  for (std::size_t pos : f.list(55, 18)) {
    RecordFields d = f.at(pos);
    std::string recipient = d.text(0);
    std::string reply = d.text(8);
    m.delivery.push_back({std::move(recipient), std::move(reply), d.u8(16), d.u8(17)});
  }
  if (!ok) return std::unexpected(record_copy_error(payload));
  return model::SourceObject(input.document_id, false, std::move(m));
}

// Sieve script: name 0, blob hash 8, size 40, vacation tag 44 (from 45, to
// 54, subject 63, text 72, HTML 81, each optional), byte list 90.
v1::store::Result<model::SourceObject> decode_sieve_record(const RecordInput& input) {
  const auto check = v1::store::stored_object_check(static_cast<uint8_t>(model::Collection::SieveScript));
  TW_TRY(auto opened, open_record(input.value, check->root_size, check->validate));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  RecordFields f(payload, opened.root_offset, ok);
  SieveScriptRecord m;
  m.document_id = input.document_id;
  m.name = f.text(0);
  for (std::size_t i = 0; i < m.blob_hash.size(); ++i) m.blob_hash[i] = f.u8(8 + i);
  m.size = f.fixed<uint32_t>(40);
  if (f.u8(44) != 0) {
    VacationResponse v;
    v.from_date = f.optional_fixed<uint64_t>(45);
    v.to_date = f.optional_fixed<uint64_t>(54);
    v.subject = f.optional_text(63);
    v.text_body = f.optional_text(72);
    v.html_body = f.optional_text(81);
    m.vacation = std::move(v);
  }
  (void)f.list(90, 1);
  if (!ok) return std::unexpected(record_copy_error(payload));
  model::SourceObject object(input.document_id, false);
  object.blob = m.blob_hash;
  object.blob_size = m.size;
  object.value = std::move(m);
  return object;
}

// E-mail: the message data is the record; the metadata row is the second
// value. The headers are the first N raw header bytes, N being the first
// part's header end less the header offset (0 when not larger).
model::Result<std::optional<model::SourceObject>> decode_email_record(RecordContext& context,
                                                                     const RecordInput& input) {
  TW_TRY(auto second, take_second_value(context, input.document_id));
  if (!second) return std::nullopt;
  auto data = v1::email::MessageData::deserialize(v1::store::ByteView(input.value));
  if (!data) return std::unexpected(adapter_v1::from_v1_trc(std::move(data.error())));
  auto row = v1::email::MetadataRow::unarchive(v1::store::ByteView(*second));
  if (!row) return std::unexpected(adapter_v1::from_v1_trc(std::move(row.error())));
  auto raw = row->raw_headers();
  if (!raw) return std::unexpected(adapter_v1::from_v1_trc(std::move(raw.error())));
  auto root = row->check_archived();
  if (!root) return std::unexpected(adapter_v1::from_v1_trc(std::move(root.error())));
  const v1::store::ByteView raw_view =
      std::visit([](const auto& r) { return v1::store::ByteView(r); }, *raw);

  EmailRecord m;
  m.document_id = input.document_id;
  m.header_offset = root->raw_header_size();
  // The stored headers are the server-added prefix followed by the
  // message's header block; the first part's body offset is where that
  // block ends (its header offset is always 0), so the prefix is the bytes
  // before the header end less the message's own header size.
  uint32_t header_end = 0;
  if (root->part_count() > 0) header_end = root->part(0).value_or(v1::email::MetadataPart{}).offset_body;
  const std::size_t length = header_end > m.header_offset ? header_end - m.header_offset : 0;
  if (length > raw_view.size()) {
    return std::unexpected(invalid_data("email " + std::to_string(input.document_id) + " has truncated headers"));
  }
  m.headers.assign(reinterpret_cast<const char*>(raw_view.data()), length);
  m.keywords = keyword_names(data->keyword_word, data->keywords);
  for (const v1::email::MailboxUid& in : data->mailboxes) m.mailboxes.emplace_back(in.mailbox_id, in.uid);
  m.change_id = data->change_id;
  m.received_at = data->number;
  m.blob_hash = root->blob_hash();
  m.thread_id = data->thread_id;
  m.size = data->size;

  model::SourceObject object(input.document_id, false);
  object.blob = m.blob_hash;
  object.blob_size = m.size;
  object.field_lengths = {m.headers.size(), 0};
  object.value = std::move(m);
  return object;
}

}  // namespace

std::vector<std::string> keyword_names(uint32_t word, const std::vector<std::string>& custom) {
  constexpr uint32_t kAttachmentBits = (uint32_t{1} << 15) | (uint32_t{1} << 17);
  constexpr uint32_t kKnownBits = (uint32_t{1} << 29) - 1;
  const v1::types::KeywordSet set{word & kKnownBits & ~kAttachmentBits, custom};
  std::vector<std::string> out;
  auto names = set.names();
  while (auto name = names.next()) out.push_back(std::move(*name));
  return out;
}

model::Result<std::optional<v1::store::Bytes>> take_second_value(RecordContext& context, uint32_t document_id) {
  if (auto entry = context.secondary.extract(document_id)) return std::move(entry.mapped());
  if (context.store == nullptr) {
    return std::unexpected(model::Error::fatal("the v1 record decoder has no store to look up a second value"));
  }
  const uint8_t collection = static_cast<uint8_t>(context.collection);
  const v1::store::ValueKey key{context.account_id, collection, document_id, v1::store::Property{50}};
  auto exists = context.store->exists(key);
  if (!exists) return std::unexpected(adapter_v1::from_v1_trc(std::move(exists.error())));
  if (!*exists) return std::nullopt;
  return std::unexpected(invalid_data(std::string(model::collection_name(context.collection)) + " " +
                                      std::to_string(document_id) + " has no content"));
}

std::optional<std::string_view> mailbox_role(uint16_t flags) {
  const uint16_t role = flags & 0x0F;
  if (role == 0 || role >= kMailboxRoles.size()) return std::nullopt;
  return kMailboxRoles[role];
}

model::ReportItem skipped_record_item(model::Collection collection, uint32_t document_id, const model::Error& error) {
  model::ReportItem item;
  item.message = "cannot read the v1 object: " + error.message();
  item.object = model::ReportObject::document(collection, document_id);
  item.category = model::ReportCategory::Skipped;
  item.severity = model::Severity::Error;
  return item;
}

model::Error invalid_data(std::string_view text) { return model::Error::invalid_v1_data(text); }

model::Result<RecordPage> decode_records(uint32_t account_id, model::Collection collection,
                                         const std::vector<RecordInput>& primary,
                                         const std::vector<RecordInput>& secondary,
                                         const v1::store::Store* store) {
  const auto kind = model::kind_of(collection);
  if (!kind) return std::unexpected(model::v1_no_records_error(collection));
  v1::store::Result<model::SourceObject> (*decode)(const RecordInput&) = nullptr;
  switch (*kind) {
    case model::ObjectKind::Mailbox: decode = decode_mailbox_record; break;
    case model::ObjectKind::Identity: decode = decode_identity_record; break;
    case model::ObjectKind::EmailSubmission: decode = decode_submission_record; break;
    case model::ObjectKind::SieveScript: decode = decode_sieve_record; break;
    case model::ObjectKind::Email:
    case model::ObjectKind::Calendar:
    case model::ObjectKind::AddressBook:
    case model::ObjectKind::FileNode:
    case model::ObjectKind::CalendarEvent:
    case model::ObjectKind::CalendarEventNotification:
    case model::ObjectKind::ContactCard: break;
    default:
      return std::unexpected(model::Error::not_yet_available(
          "decoding v1 " + std::string(model::collection_name(collection)) + " records", "source"));
  }
  RecordContext context{store, account_id, collection, {}};
  for (const RecordInput& s : secondary) context.secondary.insert_or_assign(s.document_id, s.value);
  RecordPage page;
  auto decode_one = [&](const RecordInput& input) -> model::Result<std::optional<model::SourceObject>> {
    if (decode == nullptr) {
      if (*kind == model::ObjectKind::Email) return decode_email_record(context, input);
      return decode_groupware_record(context, input, page.items);
    }
    auto decoded = decode(input);
    if (!decoded) return std::unexpected(adapter_v1::from_v1_trc(std::move(decoded.error())));
    return std::move(*decoded);
  };

  page.batch = model::ObjectBatch::of_kind(*kind);
  page.batch.objects.reserve(primary.size());
  if (!primary.empty()) page.next = primary.back().document_id;
  for (const RecordInput& input : primary) {
    auto decoded = decode_one(input);
    if (decoded) {
      if (*decoded) page.batch.objects.push_back(std::move(**decoded));
      continue;
    }
    model::Error e = std::move(decoded.error());
    if (e.error_class() == model::ErrorClass::Transient || e.error_class() == model::ErrorClass::Fatal) {
      return std::unexpected(std::move(e));
    }
    page.items.push_back(skipped_record_item(collection, input.document_id, e));
  }
  return page;
}

}  // namespace source_v1::records
