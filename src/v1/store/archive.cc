// Stored value blocks; the layout is described in archive.h.
#include "v1/store/archive.h"

#include <fmt/format.h>

#include "platform/codec/fixed.h"
#include "platform/compress/lz4.h"
#include "platform/compress/zstd.h"
#include "platform/hash/xxh3.h"
#include "v1/store/codec/compress.h"

namespace v1::store {
namespace {

constexpr uint8_t kMarker = 0x80;
constexpr uint8_t kWithNumber = 0x40;
constexpr uint8_t kWithCheck = 0x20;
constexpr uint8_t kLz4 = 0x10;
constexpr uint8_t kZstd = 0x08;
constexpr uint64_t kMaxArchiveSize = 67108864;  // 64 MiB

uint32_t low_hash(ByteView payload) { return static_cast<uint32_t>(platform::hash::xxh3_64(payload)); }

Error integrity_error(ByteView stored, std::string_view location) {
  return std::move(with_value(Error(trc::StoreEvent::DataCorruption).details("Archive integrity compromised"),
                              stored))
      .caused_by(location);
}

Error zstd_error(ByteView frame, std::string reason) {
  return std::move(with_value(Error(trc::StoreEvent::DecompressError), frame))
      .caused_by(TW_TRC_LOCATION)
      .reason(std::move(reason));
}

}  // namespace

Result<Bytes> Archive::seal(Bytes payload, std::size_t threshold) {
  if (payload.size() >= threshold) {
    auto frame = codec::compress::zstd_compress(codec::compress::kNoDictionary, payload, 1);
    if (!frame) {
      return std::unexpected(Error(trc::StoreEvent::UnexpectedError)
                                 .caused_by(TW_TRC_LOCATION)
                                 .reason(std::move(frame.error())));
    }
    if (frame->size() < payload.size()) {
      frame->push_back(kMarker | kWithCheck | kZstd);
      return std::move(*frame);
    }
  }
  platform::codec::put_u32_be(payload, low_hash(payload));
  payload.push_back(kMarker | kWithCheck);
  return payload;
}

std::optional<Archive::Checked> Archive::check_value(Codec codec, ByteView region) {
  const std::size_t m = region.size();
  if (m < 4) return std::nullopt;
  const uint32_t stored = platform::codec::decode_fixed_be<uint32_t>(region.data() + m - 4);
  if (codec == Codec::Zstd) return Checked{m, stored};
  if (low_hash(region.first(m - 4)) != stored) return std::nullopt;
  return Checked{m - 4, stored};
}

Result<Archive> Archive::unpack(ByteView stored) {
  const std::size_t n = stored.size();
  if (n == 0 || (stored[n - 1] & kMarker) == 0) return std::unexpected(integrity_error(stored, TW_TRC_LOCATION));
  const uint8_t marker = stored[n - 1];
  const Codec codec = (marker & kZstd) ? Codec::Zstd : (marker & kLz4) ? Codec::Lz4 : Codec::None;

  Archive out;
  ByteView payload;
  if (marker & kWithNumber) {
    if (n < 9) return std::unexpected(integrity_error(stored, TW_TRC_LOCATION));
    out.number = platform::codec::decode_fixed_be<uint64_t>(stored.data() + n - 9);
    auto checked = check_value(codec, stored.first(n - 9));
    if (!checked) return std::unexpected(integrity_error(stored, TW_TRC_LOCATION));
    payload = stored.first(checked->payload_len);
    out.check = checked->check;
    out.form = 0;
  } else if (marker & kWithCheck) {
    auto checked = check_value(codec, stored.first(n - 1));
    if (!checked) return std::unexpected(integrity_error(stored, TW_TRC_LOCATION));
    payload = stored.first(checked->payload_len);
    out.check = checked->check;
    out.form = 1;
  } else {
    payload = stored.first(n - 1);
    out.check = static_cast<uint32_t>(n);
    out.form = 2;
  }

  switch (codec) {
    case Codec::Zstd: {
      auto data = zstd_decompress(payload);
      if (!data) return std::unexpected(std::move(data.error()));
      out.payload = std::move(*data);
      break;
    }
    case Codec::Lz4: {
      auto data = lz4_decompress(payload);
      if (!data) return std::unexpected(std::move(data.error()));
      out.payload = std::move(*data);
      break;
    }
    case Codec::None:
      out.payload.assign(payload.begin(), payload.end());
      break;
  }
  return out;
}

Result<Bytes> Archive::zstd_decompress(ByteView frame) {
  namespace c = codec::compress;
  auto slot = c::dictionary_slot_of_frame(frame);
  if (!slot) return std::unexpected(zstd_error(frame, std::move(slot.error())));
  auto size = c::check_content_size(frame, kMaxArchiveSize);
  if (!size) return std::unexpected(zstd_error(frame, std::move(size.error())));
  const auto total = platform::compress::zstd_total_content_size(frame);
  if (total.state == platform::compress::ZstdContentSize::State::Known && total.size > *size) {
    return std::unexpected(zstd_error(
        frame, fmt::format("Destination buffer is too small: {} bytes needed, {} given", total.size, *size)));
  }
  auto data = c::decompress_with_slot(frame, *slot, *size);
  if (!data) return std::unexpected(zstd_error(frame, std::move(data.error())));
  return std::move(*data);
}

Result<Bytes> Archive::lz4_decompress(ByteView payload) {
  auto fail = [&](const platform::compress::Lz4Error& e) {
    return std::move(with_value(Error(trc::StoreEvent::DecompressError), payload))
        .caused_by(TW_TRC_LOCATION)
        .reason(e.text());
  };
  if (payload.size() < 4) return std::unexpected(fail(platform::compress::Lz4Error::expected_another_byte()));
  const uint32_t size = platform::codec::decode_fixed_le<uint32_t>(payload.data());
  auto data = platform::compress::lz4_decompress_block(payload.subspan(4), size);
  if (!data) return std::unexpected(fail(data.error()));
  return std::move(*data);
}

std::optional<uint32_t> Archive::update_check_value(Bytes& block) {
  const std::size_t n = block.size();
  if (n == 0) return std::nullopt;
  const uint8_t marker = block[n - 1];
  std::size_t payload_len = 0;
  if (marker & kWithNumber) {
    if (n < 13) return std::nullopt;
    payload_len = n - 13;
  } else if ((marker & kWithCheck) && n > 4) {
    payload_len = n - 5;
  } else {
    return std::nullopt;
  }
  const uint32_t check = low_hash(ByteView(block).first(payload_len));
  for (int i = 0; i < 4; ++i) block[payload_len + i] = static_cast<uint8_t>(check >> (24 - 8 * i));
  return check;
}

}  // namespace v1::store
