// The record decoder's frame and the mailbox records.
#include "source_v016/records.h"

#include <fmt/format.h>

#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "platform/text/utf8.h"
#include "source_v016/records_groupware.h"
#include "source_v016/store_access.h"
#include "v016/store/archive_access.h"

namespace source_v016::records {
namespace {

using platform::codec::decode_fixed_le;
using v016::store::ArchivedType;
using v016::store::ByteView;

constexpr const char* kRoles[] = {"inbox",     "trash",  "junk",      "drafts", "archive", "sent",
                                  "shared",    "important", nullptr,  "memos",  "scheduled", "snoozed"};

model::Error invalid_data(std::string text) {
  return model::Error(model::ErrorClass::Account, "invalid v0.16 data: " + text);
}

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
  if (!root) return std::unexpected(into_model_error(std::move(root.error())));
  const ByteView payload = root->payload;
  const std::size_t r = root->offset;
  const uint8_t* d = root->data();
  auto corrupt = [&] { return std::unexpected(invalid_data(fmt::format("mailbox {} is damaged", document_id))); };

  Mailbox m;
  m.document_id = document_id;
  auto name = archived_text(payload, r);
  if (!name) return corrupt();
  m.name = std::move(*name);
  const uint8_t role = d[8];
  if (role >= std::size(kRoles)) return corrupt();
  if (kRoles[role]) m.role = kRoles[role];
  const uint32_t parent = decode_fixed_le<uint32_t>(d + 12);
  if (parent != 0) m.parent = parent - 1;
  if (d[16] == 1) m.sort_order = decode_fixed_le<uint32_t>(d + 20);
  m.uid_validity = decode_fixed_le<uint32_t>(d + 24);
  auto subscribers = v016::store::archived_list(payload, r + 28, 4);
  auto acls = v016::store::archived_list(payload, r + 36, 16);
  if (!subscribers || !acls) return corrupt();
  for (std::size_t i = 0; i < subscribers->size(); i += 4) {
    m.subscribers.push_back(decode_fixed_le<uint32_t>(subscribers->data() + i));
  }
  for (std::size_t i = 0; i < acls->size(); i += 16) {
    m.acls.emplace_back(decode_fixed_le<uint32_t>(acls->data() + i), decode_fixed_le<uint64_t>(acls->data() + i + 8));
  }
  return m;
}

model::Result<model::ReadObjects> decode(const v016::store::Store& store, uint32_t account_id,
                                         model::Collection collection, std::vector<ReadResult> values,
                                         std::optional<std::vector<ReadResult>> metadata) {
  (void)store;
  (void)account_id;
  (void)metadata;
  switch (collection) {
    case model::Collection::Thread:
    case model::Collection::PushSubscription:
    case model::Collection::Principal:
      return std::unexpected(
          invalid_data(fmt::format("collection {} has no records", model::collection_name(collection))));
    case model::Collection::Mailbox:
      break;
    default:
      if (is_groupware(collection)) break;
      return std::unexpected(model::Error::not_yet_available(
          fmt::format("decoding the v0.16 {} records", model::collection_name(collection)), "source"));
  }

  model::ReadObjects out;
  out.batch.collection = collection;
  out.batch.objects.reserve(values.size());
  for (auto& value : values) {
    auto decode_one = [&]() -> model::Result<model::SourceObject> {
      if (!value.value) return std::unexpected(std::move(value.value.error()));
      if (collection != model::Collection::Mailbox) {
        return decode_groupware(collection, *value.value, value.document_id);
      }
      TW_TRY(auto mailbox, decode_mailbox(*value.value, value.document_id));
      return model::SourceObject(value.document_id, false, std::move(mailbox));
    };
    model::Result<model::SourceObject> decoded = decode_one();
    if (decoded) {
      out.batch.objects.push_back(std::move(*decoded));
      continue;
    }
    const model::ErrorClass cls = decoded.error().error_class();
    if (cls == model::ErrorClass::Transient || cls == model::ErrorClass::Fatal) {
      return std::unexpected(std::move(decoded.error()));
    }
    model::ReportItem item;
    item.message = "cannot read the v0.16 object: " + decoded.error().message();
    item.object = model::ReportObject::document(collection, value.document_id);
    item.category = state::ReportCategory::Skipped;
    item.severity = state::Severity::Error;
    out.items.push_back(std::move(item));
  }
  return out;
}

}  // namespace source_v016::records
