#include "target_v1/mail/write_message_blob.h"

namespace target_v1::mail {

v1::store::Result<MessageBlob> read_message_blob(const model::BlobHash& hash, const MessageBlobSource& source) {
  MessageBlob out;
  if (const model::Bytes* kept = source.kept.find(hash); kept != nullptr && *kept) {
    out.kept = *kept;
    return out;
  }
  if (!source.store) {
    return std::unexpected(v1::store::Error(v1::trc::StoreEvent::NotConfigured)
                               .details("the blob store of the v1 server stage is not available")
                               .caused_by(TW_TRC_LOCATION));
  }
  auto read = source.store->get_blob(v1::store::ByteView(hash), source.keys, v1::store::BlobRange::whole());
  if (!read) return std::unexpected(std::move(read.error()));
  out.read = std::move(*read);
  return out;
}

std::optional<v1::store::Result<MessageBlob>> MessageBlobReader::next() {
  if (next_ >= hashes_.size()) return std::nullopt;
  return read_message_blob(hashes_[next_++], source_);
}

}  // namespace target_v1::mail
