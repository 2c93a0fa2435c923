#include "v016/store/archive_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "generic/trc/location.h"
#include "v016/store/archive.h"

namespace v016::store {
namespace {

using v016::trc::StoreEvent;

// Every archiving failure reads the same way; the reason says what could
// not be represented.
Error archiving_error(std::string reason, std::string_view location) {
  return Error(StoreEvent::DeserializeError)
      .caused_by(location)
      .reason("failed without error information: " + std::move(reason));
}

}  // namespace

void ArchiveWriter::pad(std::size_t align) {
  if (!ok()) return;
  buf_.resize((buf_.size() + align - 1) / align * align, 0);
}

StringRef ArchiveWriter::string(std::string_view text) {
  if (!ok()) return {text, 0};
  if (text.size() >= kMaxArchivedStringLen) {
    error_ = archiving_error(fmt::format("a string of {} bytes is longer than an archived string can be", text.size()),
                             TW_TRC_LOCATION);
    return {text, 0};
  }
  if (text.size() <= 8) return {text, 0};
  const std::size_t at = buf_.size();
  buf_.insert(buf_.end(), text.begin(), text.end());
  return {text, at};
}

ListRef ArchiveWriter::boxed(ByteView bytes) {
  if (!ok()) return {};
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    error_ = archiving_error(fmt::format("{} bytes do not fit a 32-bit length", bytes.size()), TW_TRC_LOCATION);
    return {};
  }
  const std::size_t at = buf_.size();
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
  return {at, bytes.size()};
}

std::size_t ArchiveWriter::reserve(std::size_t size, std::size_t align) {
  pad(align);
  if (!ok()) return 0;
  const std::size_t at = buf_.size();
  buf_.resize(at + size, 0);
  return at;
}

void ArchiveWriter::put_bytes(std::size_t at, ByteView bytes) {
  if (ok()) std::copy(bytes.begin(), bytes.end(), buf_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<int32_t> ArchiveWriter::offset(std::size_t field, std::size_t target) {
  const int64_t d = static_cast<int64_t>(target) - static_cast<int64_t>(field);
  if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) {
    fail_offset(d);
    return std::nullopt;
  }
  return static_cast<int32_t>(d);
}

void ArchiveWriter::fail_offset(int64_t offset) {
  error_ = archiving_error(fmt::format("a relative offset of {} bytes does not fit in 32 signed bits", offset),
                           TW_TRC_LOCATION);
}

void ArchiveWriter::put_string(std::size_t at, const StringRef& s) {
  if (!ok()) return;
  const std::size_t n = s.text.size();
  if (n <= 8) {
    std::fill_n(buf_.begin() + static_cast<std::ptrdiff_t>(at), 8, 0xFF);
    std::copy(s.text.begin(), s.text.end(), buf_.begin() + static_cast<std::ptrdiff_t>(at));
    return;
  }
  auto rel = offset(at, s.pos);
  if (!rel) return;
  put<uint32_t>(at, static_cast<uint32_t>((n & 0x3F) | 0x80 | ((n >> 6) << 8)));
  put<int32_t>(at + 4, *rel);
}

void ArchiveWriter::put_list(std::size_t at, const ListRef& list) {
  if (!ok()) return;
  if (list.count > std::numeric_limits<uint32_t>::max()) {
    error_ = archiving_error(fmt::format("a list of {} items does not fit a 32-bit count", list.count),
                             TW_TRC_LOCATION);
    return;
  }
  auto rel = offset(at, list.pos);
  if (!rel) return;
  put<int32_t>(at, *rel);
  put<uint32_t>(at + 4, static_cast<uint32_t>(list.count));
}

void ArchiveWriter::put_offset(std::size_t at, std::size_t target) {
  if (!ok()) return;
  if (auto rel = offset(at, target)) put<int32_t>(at, *rel);
}

Result<Bytes> ArchiveWriter::finish() && {
  if (error_) return std::unexpected(std::move(*error_));
  return std::move(buf_);
}

Result<Bytes> pack_archived(ByteView payload, uint8_t flags, uint64_t version) {
  Bytes stored = Archive::pack(payload, flags);
  if (!(flags & MARKER_VERSIONED)) return stored;
  if (stored.size() < 9) return std::unexpected(Error(StoreEvent::UnexpectedError));
  platform::codec::store_fixed_be(stored.data() + stored.size() - 9, version);
  return stored;
}

}  // namespace v016::store
