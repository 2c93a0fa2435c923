#include "target_v1/pointers/pointer_archive.h"

#include <limits>
#include <utility>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/store/codec/compress.h"
#include "v1/trc/error.h"
#include "v1/types/archived_string.h"

namespace target_v1::pointers {
namespace {

// Where the version 1 server raises these two failures; kept as its texts.
constexpr std::string_view kArchiveLocation = "vendor/v1/crates/store/src/write/serialize:252";
constexpr std::string_view kCompressLocation = "vendor/v1/crates/store/src/write/serialize:262";
constexpr std::size_t kCompressFrom = 64;
constexpr uint8_t kPointerDictionary = 0;

}  // namespace

std::size_t PointerArchive::text_bytes(std::string_view text) {
  const std::size_t at = pos();
  if (text.size() >= v1::types::kMaxArchivedString) {
    fail("text of " + std::to_string(text.size()) + " bytes is too long to archive");
    return at;
  }
  if (text.size() > v1::types::kArchivedStringSize) out_.insert(out_.end(), text.begin(), text.end());
  return at;
}

std::size_t PointerArchive::raw_bytes(const std::vector<uint8_t>& bytes) {
  const std::size_t at = pos();
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return at;
}

void PointerArchive::text_field(std::string_view text, std::size_t at) {
  if (text.size() >= v1::types::kMaxArchivedString) {
    fail("text of " + std::to_string(text.size()) + " bytes is too long to archive");
    zeros(v1::types::kArchivedStringSize);
    return;
  }
  auto put = v1::types::put_archived_string(out_, text, pos(), at);
  if (!put) {
    fail(std::move(put.error()));
    zeros(v1::types::kArchivedStringSize);
  }
}

void PointerArchive::span_field(std::size_t at, std::size_t count) {
  const int64_t rel = static_cast<int64_t>(at) - static_cast<int64_t>(pos());
  if (rel < std::numeric_limits<int32_t>::min() || rel > std::numeric_limits<int32_t>::max() ||
      count > std::numeric_limits<uint32_t>::max()) {
    fail("archive offset out of range");
  }
  u32(static_cast<uint32_t>(static_cast<int32_t>(rel)));
  u32(static_cast<uint32_t>(count));
}

void PointerArchive::u32(uint32_t v) { platform::codec::put_u32_le(out_, v); }

void PointerArchive::u64(uint64_t v) { platform::codec::put_fixed_le(out_, v); }

v1::store::Result<std::vector<uint8_t>> PointerArchive::finish() && {
  if (error_) {
    return std::unexpected(
        v1::trc::Error(v1::trc::StoreEvent::DeserializeError).caused_by(kArchiveLocation).reason(std::move(*error_)));
  }
  return std::move(out_);
}

v1::store::Result<std::vector<uint8_t>> wrap_stored_value(std::vector<uint8_t> archive) {
  if (archive.size() >= kCompressFrom) {
    auto frame = v1::store::codec::compress::zstd_compress(kPointerDictionary, archive, 1);
    if (!frame) {
      return std::unexpected(v1::trc::Error(v1::trc::StoreEvent::UnexpectedError)
                                 .caused_by(kCompressLocation)
                                 .reason(std::move(frame.error())));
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

}  // namespace target_v1::pointers
