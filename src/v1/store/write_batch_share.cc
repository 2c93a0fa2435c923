// Access grants and share notifications of a write batch.
#include <algorithm>

#include "platform/codec/fixed.h"
#include "v1/store/share_notification.h"
#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

uint32_t be32(ByteView b, std::size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

uint64_t be64(ByteView b, std::size_t at) { return uint64_t{be32(b, at)} << 32 | be32(b, at + 4); }

}  // namespace

Bytes ShareNotificationRecord::encode() const {
  Bytes out;
  out.reserve(kShareNotificationFixedSize + name.size());
  platform::codec::put_u32_be(out, owner_account);
  platform::codec::put_u32_be(out, document && document->is_literal() ? document->value : 0);
  out.push_back(collection);
  platform::codec::put_u32_be(out, changed_by);
  platform::codec::put_u64_be(out, rights_before);
  platform::codec::put_u64_be(out, rights_after);
  out.insert(out.end(), name.begin(), name.end());
  return out;
}

std::optional<ShareNotificationRecord> ShareNotificationRecord::decode(ByteView bytes) {
  if (bytes.size() < kShareNotificationFixedSize) return std::nullopt;
  ShareNotificationRecord r;
  r.owner_account = be32(bytes, 0);
  if (const uint32_t document = be32(bytes, 4); document != 0) r.document = DocumentRef::literal(document);
  r.collection = bytes[8];
  r.changed_by = be32(bytes, 9);
  r.rights_before = be64(bytes, 13);
  r.rights_after = be64(bytes, 21);
  r.name.assign(bytes.begin() + kShareNotificationFixedSize, bytes.end());
  return r;
}

WriteBatch& WriteBatch::set_grant(uint32_t grantee, uint64_t rights) {
  Bytes value;
  platform::codec::put_u64_be(value, rights);
  bytes_ += 20;
  ++op_count_;
  ops_.push_back(OpValue{AccessGrant{grantee}, OpSet{std::move(value)}});
  return *this;
}

void WriteBatch::count(std::size_t bytes, std::size_t ops) {
  bytes_ += bytes;
  op_count_ += ops;
}

void WriteBatch::push_share_notification(uint64_t change_id, uint32_t grantee, const ShareNotificationRecord& record) {
  auto mark = std::find_if(share_marks_.begin(), share_marks_.end(), [&](const auto& m) { return m.first == grantee; });
  if (mark == share_marks_.end()) {
    share_marks_.emplace_back(grantee, change_id);
  } else {
    mark->second = change_id;
  }
  const ValueClass cls = ShareNotification{grantee, change_id};
  Bytes bytes = record.encode();
  const std::size_t size = bytes.size();
  if (record.document && !record.document->is_literal()) {
    // The commit writes the document's assigned id over bytes 4 to 7.
    std::vector<Patch> patches{Patch{0, record.document->value, 0, 4}};
    push_value(cls, OpSetPatched{std::move(bytes), std::move(patches)}, size);
  } else {
    push_value(cls, OpSet{std::move(bytes)}, size);
  }
}

}  // namespace v1::store
