// The file-system blob store.
#include "v016/store/blob/file_system_blob_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "generic/codec/base32_custom.h"
#include "v016/store/store_error.h"

namespace v016::store::blob {
namespace fs = std::filesystem;

namespace {

std::unexpected<Error> fs_error(const std::error_code& ec) {
  return std::unexpected(filesystem_error_into_trc(ec.message()));
}

std::unexpected<Error> errno_error() { return fs_error(std::error_code(errno, std::generic_category())); }

}  // namespace

std::string blob_file_name(ByteView key) {
  generic::codec::base32_custom::Base32Writer w;
  w.write(key);
  return std::move(w).finish();
}

std::expected<std::shared_ptr<FileSystemBlobStore>, std::string> FileSystemBlobStore::open(
    const v016::registry::schema::FileSystemStore& settings) {
  fs::path base(settings.path);
  std::error_code ec;
  (void)fs::status(base, ec);
  if (ec || !fs::exists(base, ec)) {
    ec.clear();
    fs::create_directories(base, ec);
    if (ec) return std::unexpected(fmt::format("Failed to create directory: {}", ec.message()));
  }
  return std::make_shared<FileSystemBlobStore>(std::move(base), std::min(settings.depth, kMaxDepth));
}

fs::path FileSystemBlobStore::blob_path(ByteView key) const {
  fs::path p = base_;
  for (std::size_t i = 0; i < depth_ && i < key.size(); ++i) p /= fmt::format("{:x}", key[i]);
  p /= blob_file_name(key);
  return p;
}

Result<std::optional<Bytes>> FileSystemBlobStore::read(ByteView key) const {
  const fs::path p = blob_path(key);
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (ec || !fs::exists(st)) return std::nullopt;
  const auto size = fs::file_size(p, ec);
  std::ifstream in(p, std::ios::binary);
  if (!in) return errno_error();
  Bytes out;
  if (!ec) out.reserve(size);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return errno_error();
  return out;
}

Result<void> FileSystemBlobStore::write(ByteView key, ByteView stored) const {
  const fs::path p = blob_path(key);
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  if (!ec && size == stored.size()) return {};
  ec.clear();
  fs::create_directories(p.parent_path(), ec);
  if (ec) return fs_error(ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) return errno_error();
  out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  out.flush();
  if (!out) return errno_error();
  return {};
}

Result<bool> FileSystemBlobStore::remove(ByteView key) const {
  const fs::path p = blob_path(key);
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  if (ec || !fs::exists(st)) return false;
  if (!fs::remove(p, ec) || ec) {
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return fs_error(ec);
  }
  return true;
}

}  // namespace v016::store::blob
