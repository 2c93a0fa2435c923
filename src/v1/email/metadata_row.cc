// Writing and opening metadata rows; the layout is in metadata_row.h.
#include "v1/email/metadata_row.h"

#include <fmt/format.h>

#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "v1/store/archive.h"
#include "v1/store/codec/compress.h"

namespace v1::email {
namespace {

using v1::store::Bytes;
using v1::store::ByteView;
using v1::store::Error;
namespace trc = v1::trc;

constexpr uint8_t kPlainTail = 0x80;
constexpr uint8_t kCompressedTail = 0x81;
constexpr uint8_t kTailDictionary = 1;

}  // namespace

Error invalid_metadata_row(std::string_view location) {
  return Error(trc::StoreEvent::DataCorruption).details("Invalid message metadata row").caused_by(location);
}

v1::store::Result<Bytes> write_metadata_row(const MessageMetadata& m, std::string_view tail) {
  Bytes archive;
  archive.reserve(archive_capacity(m, tail.size()));
  if (auto r = archive_metadata(m, archive); !r)
    return std::unexpected(Error(trc::StoreEvent::UnexpectedError).caused_by(TW_TRC_LOCATION).reason(r.error()));
  TW_TRY(auto block, v1::store::Archive::seal(std::move(archive), kBlockCompressionMin));
  if (block.size() >= (uint64_t{1} << 32))
    return std::unexpected(
        Error(trc::StoreEvent::UnexpectedError).details("Message metadata too large").caused_by(TW_TRC_LOCATION));
  const uint32_t block_len = static_cast<uint32_t>(block.size());
  uint8_t marker = kPlainTail;
  ByteView tail_bytes(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
  if (tail.size() >= kTailCompressionMin) {
    auto frame = v1::store::codec::compress::zstd_compress(kTailDictionary, tail_bytes, 5);
    if (!frame)
      return std::unexpected(Error(trc::StoreEvent::UnexpectedError).caused_by(TW_TRC_LOCATION).reason(frame.error()));
    if (!frame->empty() && frame->size() < tail.size()) {
      block.insert(block.end(), frame->begin(), frame->end());
      marker = kCompressedTail;
    }
  }
  if (marker == kPlainTail) block.insert(block.end(), tail_bytes.begin(), tail_bytes.end());
  platform::codec::put_u32_le(block, block_len);
  block.push_back(marker);
  return block;
}

v1::store::Result<MetadataRow> MetadataRow::unarchive(ByteView stored) {
  const std::size_t n = stored.size();
  if (n < 5) return std::unexpected(invalid_metadata_row(TW_TRC_LOCATION));
  const uint32_t size = platform::codec::decode_fixed_le<uint32_t>(stored.data() + n - 5);
  const uint8_t marker = stored[n - 1];
  if ((marker != kPlainTail && marker != kCompressedTail) || size > n - 5)
    return std::unexpected(invalid_metadata_row(TW_TRC_LOCATION));
  TW_TRY(auto block, v1::store::Archive::unpack(stored.first(size)));
  MetadataRow row;
  ByteView raw = stored.subspan(size, n - 5 - size);
  row.bytes_.reserve(raw.size() + block.payload.size());
  row.bytes_.assign(raw.begin(), raw.end());
  row.bytes_.insert(row.bytes_.end(), block.payload.begin(), block.payload.end());
  row.check_ = block.form == 0 ? Check::CheckAndNumber : block.form == 1 ? Check::CheckOnly : Check::None;
  row.check_value_ = block.form == 2 ? 0 : block.check;
  row.number_ = block.number;
  row.raw_header_length_ = raw.size();
  row.compressed_ = (marker & 1) != 0;
  return row;
}

v1::store::Result<ArchivedMetadata> MetadataRow::check_archived() const {
  ByteView buffer = archive();
  if (check_ != Check::None) {
    if (buffer.size() < kRootSize) {
      return std::unexpected(
          std::move(v1::store::with_value(
                        Error(trc::StoreEvent::DataCorruption)
                            .details(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.",
                                                 kRootSize, buffer.size())),
                        buffer))
              .caused_by(TW_TRC_LOCATION));
    }
    return ArchivedMetadata(buffer);
  }
  if (auto r = ArchivedMetadata::validate(buffer); !r) {
    return std::unexpected(std::move(v1::store::with_value(Error(trc::StoreEvent::DeserializeError), buffer))
                               .details("Archive access failed")
                               .caused_by(TW_TRC_LOCATION)
                               .reason(r.error()));
  }
  return ArchivedMetadata(buffer);
}

v1::store::Result<std::variant<ByteView, Bytes>> MetadataRow::raw_headers() const {
  ByteView raw = ByteView(bytes_).first(std::min(raw_header_length_, bytes_.size()));
  if (!compressed_) return raw;
  TW_TRY(auto root, check_archived());
  uint64_t expected = 0;
  if (root.part_count() > 0)
    if (auto first = root.part(0)) expected = first->offset_body;
  namespace c = v1::store::codec::compress;
  auto fail = [](std::string reason) {
    return std::unexpected(Error(trc::StoreEvent::DecompressError).caused_by(TW_TRC_LOCATION).reason(std::move(reason)));
  };
  auto slot = c::dictionary_slot_of_frame(raw);
  if (!slot) return fail(std::move(slot.error()));
  // A frame that declares another size cannot give the expected bytes.
  if (auto declared = c::check_content_size(raw, uint64_t{1} << 32); declared && *declared != expected)
    return std::unexpected(invalid_metadata_row(TW_TRC_LOCATION));
  auto data = c::decompress_with_slot(raw, *slot, expected);
  if (!data) return fail(std::move(data.error()));
  if (data->size() != expected) return std::unexpected(invalid_metadata_row(TW_TRC_LOCATION));
  return std::move(*data);
}

}  // namespace v1::email
