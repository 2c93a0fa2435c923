#include "target_v1/groupware/groupware_stored_value.h"

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/store/codec/compress.h"

namespace target_v1::groupware {

v1::store::Result<v1::store::Bytes> wrap_stored_data(v1::store::Bytes archive, uint8_t dictionary_slot) {
  if (archive.size() >= kCompressFrom) {
    auto frame = v1::store::codec::compress::zstd_compress(dictionary_slot, archive, 1);
    if (!frame) {
      return std::unexpected(
          v1::store::Error(v1::trc::StoreEvent::UnexpectedError).caused_by(TW_TRC_LOCATION).reason(frame.error()));
    }
    if (frame->size() < archive.size()) {
      frame->push_back(0xA8);
      return std::move(*frame);
    }
  }
  platform::codec::put_u32_be(archive, static_cast<uint32_t>(platform::hash::xxh3_64(archive)));
  archive.push_back(0xA0);
  return archive;
}

}  // namespace target_v1::groupware
