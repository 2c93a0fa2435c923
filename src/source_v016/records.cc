// The record decoder's frame (dispatch by collection, report items for the
// objects left out) and the mailbox records.
#include "source_v016/records.h"

#include <fmt/format.h>

#include "adapter_v016/store_error.h"
#include "model/error_context.h"
#include "platform/codec/fixed.h"
#include "platform/text/utf8.h"
#include "source_v016/field_reader.h"
#include "source_v016/records_groupware.h"
#include "source_v016/records_identity.h"
#include "source_v016/records_mail.h"
#include "source_v016/records_sieve.h"
#include "source_v016/records_submission.h"
#include "source_v016/store_access.h"
#include "v016/store/archive_access.h"

namespace source_v016::records {
namespace {

using platform::codec::decode_fixed_le;
using v016::store::ArchivedType;
using v016::store::ByteView;

constexpr const char* kRoles[] = {"inbox",     "trash",  "junk",      "drafts", "archive", "sent",
                                  "shared",    "important", nullptr,  "memos",  "scheduled", "snoozed"};

}  // namespace

std::optional<std::string> archived_text(ByteView payload, std::size_t field) {
  if (field > payload.size() || payload.size() - field < 8) return std::nullopt;
  const uint8_t* p = payload.data() + field;
  std::string out;
  if ((p[0] & 0xC0) == 0x80) {
    const uint64_t length = (p[0] & 0x3Fu) | (static_cast<uint64_t>(p[1]) << 6) |
                            (static_cast<uint64_t>(p[2]) << 14) | (static_cast<uint64_t>(p[3]) << 22);
    const int64_t start = static_cast<int64_t>(field) + decode_fixed_le<int32_t>(p + 4);
    if (start < 0 || static_cast<uint64_t>(start) > payload.size() || payload.size() - start < length) {
      return std::nullopt;
    }
    out.assign(reinterpret_cast<const char*>(payload.data() + start), length);
  } else {
    std::size_t n = 0;
    while (n < 8 && p[n] != 0xFF) ++n;
    out.assign(reinterpret_cast<const char*>(p), n);
  }
  if (!platform::text::is_valid_utf8(out)) return std::nullopt;
  return out;
}

model::Result<Mailbox> decode_mailbox(const v016::store::Archive& archive, uint32_t document_id) {
  auto root = archive.access(ArchivedType::Mailbox);
  if (!root) return std::unexpected(adapter_v016::into_model_error(std::move(root.error())));
  FieldReader f(root->payload);
  const std::size_t r = root->offset;
  Mailbox m;
  m.document_id = document_id;
  m.name = f.text(r);
  const uint8_t role = f.tag(r + 8, static_cast<uint8_t>(std::size(kRoles) - 1));
  if (f.ok() && kRoles[role]) m.role = kRoles[role];
  const uint32_t parent = f.u32(r + 12);
  if (parent != 0) m.parent = parent - 1;
  if (f.option(r + 16)) m.sort_order = f.u32(r + 20);
  m.uid_validity = f.u32(r + 24);
  const auto subscribers = f.list(r + 28, 4);
  m.subscribers.reserve(subscribers.count);
  for (std::size_t i = 0; i < subscribers.count; ++i) m.subscribers.push_back(f.u32(subscribers.at(i)));
  const auto acls = f.list(r + 36, 16);
  m.acls.reserve(acls.count);
  for (std::size_t i = 0; i < acls.count; ++i) m.acls.emplace_back(f.u32(acls.at(i)), f.u64(acls.at(i) + 8));
  if (!f.ok()) return std::unexpected(conversion_error(root->payload));
  return m;
}

namespace {

model::Result<model::SourceObject> mailbox_object(const v016::store::Archive& archive, uint32_t document_id) {
  auto mailbox = decode_mailbox(archive, document_id);
  if (!mailbox) return std::unexpected(std::move(mailbox.error()));
  return model::SourceObject(document_id, false, std::move(*mailbox));
}

}  // namespace

std::optional<model::Error> leave_out(model::Error error, model::Collection collection, uint32_t document_id,
                                      std::vector<model::ReportItem>& items) {
  const model::ErrorClass cls = error.error_class();
  if (cls == model::ErrorClass::Transient || cls == model::ErrorClass::Fatal) return error;
  model::ReportItem item;
  item.message = "cannot read the v0.16 object: " + error.message();
  item.object = model::ReportObject::document(collection, document_id);
  item.category = model::ReportCategory::Skipped;
  item.severity = model::Severity::Error;
  items.push_back(std::move(item));
  return std::nullopt;
}

model::Result<model::ReadObjects> decode(const v016::store::Store& store, uint32_t account_id,
                                         model::Collection collection, std::vector<ReadResult> values,
                                         std::optional<std::vector<ReadResult>> metadata) {
  switch (collection) {
    case model::Collection::Thread:
    case model::Collection::PushSubscription:
    case model::Collection::Principal:
      return std::unexpected(model::v016_no_records_error(collection));
    case model::Collection::Email:
      return decode_emails(store, account_id, std::move(values), metadata ? std::move(*metadata) : std::vector<ReadResult>{});
    case model::Collection::Mailbox:
      return decode_each(collection, values, mailbox_object);
    case model::Collection::Identity:
      return decode_each(collection, values, identity_object);
    case model::Collection::EmailSubmission:
      return decode_each(collection, values, submission_object);
    case model::Collection::SieveScript:
      return decode_each(collection, values, sieve_script_object);
    default:
      if (is_groupware(collection)) {
        return decode_each(collection, values, [collection](const v016::store::Archive& archive, uint32_t id) {
          return decode_groupware(collection, archive, id);
        });
      }
      return std::unexpected(model::Error::not_yet_available(
          fmt::format("decoding the v0.16 {} records", model::collection_name(collection)), "source"));
  }
}

}  // namespace source_v016::records
