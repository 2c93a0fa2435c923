#include "source_v1/records.h"

#include <array>

#include "model/error_context.h"
#include "model/v1_store_error.h"
#include "generic/store/archive_validator.h"
#include "platform/codec/fixed.h"
#include "v1/store/archive.h"
#include "v1/store/archive_access.h"
#include "v1/types/archived_string.h"

namespace source_v1::records {
namespace {

constexpr std::array<std::string_view, 12> kMailboxRoles{
    "",       "inbox", "trash",     "junk",  "drafts",    "archive",
    "sent",   "shared", "important", "memos", "scheduled", "snoozed"};

// A field copied out of a root that leads outside the payload.
v1::store::Error record_copy_error(v1::store::ByteView payload) {
  return v1::store::with_value(v1::store::Error(v1::trc::StoreEvent::DeserializeError), payload)
      .caused_by(TW_TRC_LOCATION);
}

// Reads out of a trusted or validated payload, every reference checked.
class RecordFields {
 public:
  RecordFields(v1::store::ByteView payload, std::size_t root) : p_(payload), root_(root) {}
  bool ok() const { return ok_; }

  uint8_t u8(std::size_t at) { return in(root_ + at, 1) ? p_[root_ + at] : 0; }
  template <class T>
  T fixed(std::size_t at) {
    return in(root_ + at, sizeof(T)) ? platform::codec::decode_fixed_le<T>(p_.data() + root_ + at) : T{};
  }
  std::string text(std::size_t at) {
    if (!ok_) return {};
    auto place = v1::types::read_archived_string(p_, root_ + at);
    if (!place) {
      ok_ = false;
      return {};
    }
    return std::string(reinterpret_cast<const char*>(p_.data()) + place->first, place->second);
  }
  // The (position, count) of a list of `size`-byte elements.
  std::pair<std::size_t, uint32_t> list(std::size_t at, std::size_t size) {
    const int32_t rel = fixed<int32_t>(at);
    const uint32_t count = fixed<uint32_t>(at + 4);
    const int64_t start = static_cast<int64_t>(root_ + at) + rel;
    if (!ok_ || start < 0 || !in(static_cast<std::size_t>(start), std::size_t{count} * size)) return {0, 0};
    return {static_cast<std::size_t>(start), count};
  }
  template <class T>
  T element(std::size_t pos) {
    return in(pos, sizeof(T)) ? platform::codec::decode_fixed_le<T>(p_.data() + pos) : T{};
  }

 private:
  bool in(std::size_t pos, std::size_t len) {
    if (ok_ && pos <= p_.size() && len <= p_.size() - pos) return true;
    ok_ = false;
    return false;
  }
  v1::store::ByteView p_;
  std::size_t root_;
  bool ok_ = true;
};

std::expected<void, std::string> validate_mailbox_payload(v1::store::ByteView payload) {
  generic::store::ArchiveValidator v(payload);
  std::size_t r = 0;
  if (v.root(v1::store::archived_root::kMailbox, 1, r)) {
    v.string(r);
    v.tag(r + 12, 1);
    v.plain_list(r + 21, 4, 1);
    v.plain_list(r + 29, 12, 1);
  }
  if (!v.ok()) return std::unexpected(std::string("failed without error information"));
  return {};
}

v1::store::Result<MailboxRecord> decode_mailbox_record(const RecordInput& input) {
  auto archive = v1::store::Archive::unpack(input.value);
  if (!archive) return std::unexpected(std::move(archive.error()));
  auto opened = v1::store::access(std::move(*archive), v1::store::archived_root::kMailbox, validate_mailbox_payload);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const v1::store::ByteView payload(opened->archive.payload);
  RecordFields f(payload, opened->root_offset);
  MailboxRecord m;
  m.document_id = input.document_id;
  m.name = f.text(0);
  const uint32_t parent = f.fixed<uint32_t>(8);
  if (parent != 0) m.parent = parent - 1;
  if (f.u8(12) != 0) m.sort_order = f.fixed<uint32_t>(13);
  m.uid_validity = f.fixed<uint32_t>(17);
  auto [subscribers, subscriber_count] = f.list(21, 4);
  for (uint32_t i = 0; i < subscriber_count; ++i) m.subscribers.push_back(f.element<uint32_t>(subscribers + 4 * i));
  auto [grants, grant_count] = f.list(29, 12);
  for (uint32_t i = 0; i < grant_count; ++i) {
    const std::size_t at = grants + 12 * std::size_t{i};
    m.acls.emplace_back(f.element<uint64_t>(at + 4), f.element<uint32_t>(at));
  }
  m.role = mailbox_role(f.fixed<uint16_t>(37));
  if (!f.ok()) return std::unexpected(record_copy_error(payload));
  return m;
}

}  // namespace

std::optional<std::string_view> mailbox_role(uint16_t flags) {
  const uint16_t role = flags & 0x0F;
  if (role == 0 || role >= kMailboxRoles.size()) return std::nullopt;
  return kMailboxRoles[role];
}

model::Error invalid_data(std::string_view text) { return model::Error::invalid_v1_data(text); }

model::Result<RecordPage> decode_records(uint32_t account_id, model::Collection collection,
                                         const std::vector<RecordInput>& primary,
                                         const std::vector<RecordInput>& secondary) {
  (void)account_id;
  (void)secondary;
  const auto kind = model::kind_of(collection);
  if (!kind) return std::unexpected(model::v1_no_records_error(collection));
  if (*kind != model::ObjectKind::Mailbox) {
    return std::unexpected(model::Error::not_yet_available(
        "decoding v1 " + std::string(model::collection_name(collection)) + " records", "source"));
  }
  RecordPage page;
  page.batch = model::ObjectBatch::of_kind(*kind);
  page.batch.objects.reserve(primary.size());
  if (!primary.empty()) page.next = primary.back().document_id;
  for (const RecordInput& input : primary) {
    auto decoded = decode_mailbox_record(input);
    if (decoded) {
      page.batch.objects.emplace_back(input.document_id, false, std::move(*decoded));
      continue;
    }
    model::Error e = model::from_v1_trc(std::move(decoded.error()));
    if (e.error_class() == model::ErrorClass::Transient || e.error_class() == model::ErrorClass::Fatal) {
      return std::unexpected(std::move(e));
    }
    model::ReportItem item;
    item.message = "cannot read the v1 object: " + e.message();
    item.object = model::ReportObject::document(collection, input.document_id);
    item.category = state::ReportCategory::Skipped;
    item.severity = state::Severity::Error;
    page.items.push_back(std::move(item));
  }
  return page;
}

}  // namespace source_v1::records
