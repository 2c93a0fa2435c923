// Mail message records: the two values of a message, paired and decoded.
#include "source_v016/records_mail.h"

#include <fmt/format.h>

#include <algorithm>

#include "adapter_v016/store_error.h"
#include "platform/text/utf8.h"
#include "platform/try.h"
#include "source_v016/field_reader.h"
#include "source_v016/records_groupware.h"
#include "source_v016/store_access.h"
#include "v016/store/archive_access.h"
#include "v016/types/keyword.h"

namespace source_v016::records {
namespace {

using v016::store::Archive;
using v016::store::ArchivedType;
using v016::store::ValueClass;
using v016::store::ValueKey;

constexpr uint8_t kEmailCollection = 0;
constexpr uint8_t kDataField = 50;
constexpr uint8_t kMetadataField = 71;
constexpr uint64_t kTimeBits = ~(uint64_t{1} << 63);

model::Result<v016::store::ArchivedRoot> access_records_mail(const Archive& archive, ArchivedType type) {
  auto root = archive.access(type);
  if (!root) return std::unexpected(adapter_v016::into_model_error(std::move(root.error())));
  return std::move(*root);
}

// The metadata of `document_id` when the batch lacked it: read now; none
// when the message is gone (removed after the batch was read).
std::optional<model::Result<Archive>> reread_metadata(const v016::store::Store& store, uint32_t account_id,
                                                      uint32_t document_id) {
  auto found = store.get_archive(ValueKey{account_id, kEmailCollection, document_id, ValueClass::Property{kMetadataField}});
  if (!found) return model::Result<Archive>(std::unexpected(adapter_v016::into_model_error(std::move(found.error()))));
  if (*found) return model::Result<Archive>(std::move(**found));
  auto exists = store.exists(ValueKey{account_id, kEmailCollection, document_id, ValueClass::Property{kDataField}});
  if (!exists) return model::Result<Archive>(std::unexpected(adapter_v016::into_model_error(std::move(exists.error()))));
  if (!*exists) return std::nullopt;
  return model::Result<Archive>(
      std::unexpected(invalid_data_error(fmt::format("email {} has no metadata", document_id))));
}

}  // namespace

model::Result<Email> decode_email(const Archive& data, const Archive& metadata, uint32_t document_id) {
  TW_TRY(auto data_root, access_records_mail(data, ArchivedType::EmailMessageData));
  TW_TRY(auto meta_root, access_records_mail(metadata, ArchivedType::EmailMetadata));

  Email e;
  e.document_id = document_id;
  FieldReader d(data_root.payload);
  const std::size_t r = data_root.offset;
  const auto mailboxes = d.list(r, 8);
  e.mailboxes.reserve(mailboxes.count);
  for (std::size_t i = 0; i < mailboxes.count; ++i) {
    e.mailboxes.emplace_back(d.u32(mailboxes.at(i)), d.u32(mailboxes.at(i) + 4));
  }
  const auto keywords = d.list(r + 8, 12);
  e.keywords.reserve(keywords.count);
  for (std::size_t i = 0; i < keywords.count && d.ok(); ++i) {
    auto keyword = v016::types::Keyword::from_archived(data_root.payload, keywords.at(i));
    if (!keyword || (keyword->is_other() && !platform::text::is_valid_utf8(keyword->other_text()))) {
      d.fail();
      break;
    }
    e.keywords.push_back(keyword->text());
  }
  e.thread_id = d.u32(r + 16);
  e.size = d.u32(r + 20);
  if (!d.ok()) return std::unexpected(conversion_error(data_root.payload));
  if (data.version.kind == v016::store::ArchiveVersion::Kind::Versioned) e.change_id = data.version.version;

  FieldReader m(meta_root.payload);
  const std::size_t mr = meta_root.offset;
  e.received_at = m.u64(mr + 8) & kTimeBits;
  const auto hash = m.raw(mr + 16, 32);
  if (hash.size() == 32) std::copy(hash.begin(), hash.end(), e.blob_hash.begin());
  e.header_offset = m.u32(mr + 48);
  std::vector<uint8_t> raw = m.byte_list(mr + 60);
  if (!m.ok()) return std::unexpected(conversion_error(meta_root.payload));
  if (raw.size() > e.header_offset) {
    raw.resize(raw.size() - e.header_offset);
    e.headers = std::move(raw);
  }
  return e;
}

model::Result<model::ReadObjects> decode_emails(const v016::store::Store& store, uint32_t account_id,
                                                std::vector<ReadResult> values, std::vector<ReadResult> metadata) {
  constexpr auto kCollection = model::Collection::Email;
  model::ReadObjects out;
  out.batch.collection = kCollection;
  out.batch.objects.reserve(values.size());
  std::size_t next_meta = 0;
  for (auto& value : values) {
    const uint32_t id = value.document_id;
    while (next_meta < metadata.size() && metadata[next_meta].document_id < id) ++next_meta;
    std::optional<model::Result<Archive>> meta;
    if (next_meta < metadata.size() && metadata[next_meta].document_id == id) {
      meta = std::move(metadata[next_meta++].value);
    } else {
      meta = reread_metadata(store, account_id, id);
      if (!meta) continue;
    }
    model::Result<Email> decoded = !value.value ? model::Result<Email>(std::unexpected(std::move(value.value.error())))
                                   : !*meta     ? model::Result<Email>(std::unexpected(std::move(meta->error())))
                                                : decode_email(*value.value, **meta, id);
    if (!decoded) {
      if (auto end = leave_out(std::move(decoded.error()), kCollection, id, out.items)) {
        return std::unexpected(std::move(*end));
      }
      continue;
    }
    model::SourceObject object(id, false);
    object.blob = decoded->blob_hash;
    object.blob_size = decoded->size;
    object.field_lengths[0] = decoded->headers.size();
    object.value = std::move(*decoded);
    out.batch.objects.push_back(std::move(object));
  }
  return out;
}

}  // namespace source_v016::records
