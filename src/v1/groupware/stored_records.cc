#include "v1/groupware/stored_records.h"

#include "v1/groupware/checked_archive_reader.h"

namespace v1::groupware {
namespace {

constexpr std::size_t kRecordNameSize = 12;

std::unexpected<std::string> record_refused(const char* what) { return std::unexpected(std::string(what)); }

// The names list, the UID and the display name that event and card records
// both start with.
std::expected<void, std::string> check_record_head(const CheckedArchiveReader& r, std::size_t root) {
  auto names = r.list(root, kRecordNameSize);
  if (!names) return record_refused("name list out of bounds");
  for (std::size_t i = 0; i < names->second; ++i) {
    if (!r.text(names->first + i * kRecordNameSize)) return record_refused("invalid name text");
  }
  if (!r.text(root + 8)) return record_refused("invalid UID text");
  if (!r.optional_text_ok(root + 16)) return record_refused("invalid display name");
  return {};
}

}  // namespace

std::expected<uint32_t, std::string> stored_event_record_size(v1::store::ByteView archive) {
  if (archive.size() < kEventRecordRootSize) return record_refused("root record out of bounds");
  const CheckedArchiveReader r(archive);
  const std::size_t root = archive.size() - kEventRecordRootSize;
  if (auto head = check_record_head(r, root); !head) return std::unexpected(std::move(head.error()));
  if (r.u8(root + 63) > 1) return record_refused("invalid schedule tag");
  return r.u32(root + 53);
}

std::expected<uint32_t, std::string> stored_card_record_size(v1::store::ByteView archive) {
  if (archive.size() < kCardRecordRootSize) return record_refused("root record out of bounds");
  const CheckedArchiveReader r(archive);
  const std::size_t root = archive.size() - kCardRecordRootSize;
  if (auto head = check_record_head(r, root); !head) return std::unexpected(std::move(head.error()));
  return r.u32(root + 41);
}

std::expected<uint32_t, std::string> stored_notification_record_size(v1::store::ByteView archive) {
  if (archive.size() < kNotificationRecordRootSize) return record_refused("root record out of bounds");
  const CheckedArchiveReader r(archive);
  const std::size_t root = archive.size() - kNotificationRecordRootSize;
  if (r.u8(root) > 1) return record_refused("invalid event id");
  switch (r.u8(root + 5)) {
    case 0:
      break;
    case 1:
      if (!r.text(root + 6)) return record_refused("invalid changed-by text");
      break;
    default:
      return record_refused("invalid changed-by tag");
  }
  if (!r.list(root + 14, 4) || !r.list(root + 22, 1)) return record_refused("list out of bounds");
  return r.u32(root + 46);
}

}  // namespace v1::groupware
