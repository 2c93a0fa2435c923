// Small value encodings beside the stored value block.
//
//   fixed u64 / u32    := number:8be / number:4be            (exact length)
//   leb id with link   := id:leb128 [0x00 tag_low:1 link:8be] (link when tag != 0xFFFF)
//   metadata container := block of form 1 whose payload is
//                         version:1 (=1) kind:1 (<=7) length:leb128 (<= payload) content
#include <limits>

#include "platform/codec/cursor.h"
#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"
#include "v1/store/archive.h"

namespace v1::store {
namespace {

template <class T>
Result<T> fixed_value(ByteView stored, std::string_view location) {
  if (stored.size() != sizeof(T)) {
    return std::unexpected(Error(trc::StoreEvent::DataCorruption).caused_by(location));
  }
  return platform::codec::decode_fixed_be<T>(stored.data());
}

}  // namespace

Result<uint64_t> deserialize_u64_value(ByteView stored) { return fixed_value<uint64_t>(stored, TW_TRC_LOCATION); }

Result<uint32_t> deserialize_u32_value(ByteView stored) { return fixed_value<uint32_t>(stored, TW_TRC_LOCATION); }

Bytes serialize_leb_id_with_link(uint64_t id, uint16_t link_tag, uint64_t link) {
  Bytes out;
  out.reserve(20);
  platform::codec::put_leb128(out, id);
  if (link_tag != 0xFFFF) {
    out.push_back(0x00);
    out.push_back(static_cast<uint8_t>(link_tag));
    platform::codec::put_u64_be(out, link);
  }
  return out;
}

Result<VersionedBytes> deserialize_versioned_bytes(ByteView stored) {
  auto archive = Archive::unpack(stored);
  if (!archive) return std::unexpected(std::move(archive.error()));
  const Bytes& p = archive->payload;
  bool ok = archive->form == 1 && p.size() >= 3 && p[0] == 1 && p[1] <= 7;
  if (ok) {
    platform::codec::Cursor cursor(ByteView(p).subspan(2));
    auto length = cursor.read_leb128_u64();
    ok = length.has_value() && *length <= p.size();
  }
  if (!ok) {
    return std::unexpected(std::move(with_value(Error(trc::StoreEvent::DataCorruption)
                                                    .details("Invalid metadata container header"),
                                                p))
                               .caused_by(TW_TRC_LOCATION));
  }
  VersionedBytes out;
  out.content = std::move(archive->payload);
  out.content.shrink_to_fit();
  out.stored_len = static_cast<uint32_t>(std::min<std::size_t>(stored.size(), std::numeric_limits<uint32_t>::max()));
  out.check = archive->check;
  return out;
}

}  // namespace v1::store
