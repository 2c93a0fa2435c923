// FsStore: the file-system blob back end. Each blob is one file below a root
// directory, spread over nested directories named after the first bytes of
// its key. It stores exactly the bytes it is given (the handle has already
// encoded them).
//
//   path     := root ( "/" level ){min(depth, n)} "/" name
//   level    := lowercase hex of key[i], no leading zeros ("0", "a", "f3")
//   name     := base32(key)   all n key bytes, alphabet
//                             "abcdefghijklmnopqrstuvwxyz792013", most
//                             significant bit first, no padding characters
//   tmp      := "." name ".tmp-" hex16   a write in progress, same directory
//
// Every path component is made of hex digits and the base-32 alphabet, so no
// key can name a path outside the root or reach an existing file by a
// name such as "..". A write goes to a fresh temporary file that is renamed
// over the blob's name, so readers and a crashed write never leave a partly
// written blob behind (there is no sync to disk). A put whose file already
// exists with the data's length counts as already stored and writes nothing.
// Directories, once created, are never removed.
//
// Thread-safe: no state between calls; concurrent puts of one key each
// rename a whole file into place.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "v1/store/blob/blob_store.h"
#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace v1::store::blob {

// The `FileSystemStore` settings: the root directory and the number of
// directory levels (the settings allow at most 5, default 2).
struct FsStoreSettings {
  std::string path;
  uint64_t depth = 2;
};

class FsStore {
 public:
  static constexpr uint32_t kMaxDepth = 5;

  // The root as given (not made absolute), created with its parents when
  // its metadata cannot be read; depth limited to 5. Error: "Failed to
  // create directory: " and the system's message.
  static std::expected<BlobStore, std::string> open(const FsStoreSettings& settings);

  FsStore(std::filesystem::path root, uint32_t depth) : root_(std::move(root)), depth_(depth) {}

  const std::filesystem::path& root() const { return root_; }
  uint32_t depth() const { return depth_; }

  // The file of the blob under `key`.
  std::filesystem::path blob_path(ByteView key) const;

  // The bytes of `range` of the file: the whole file for the whole range;
  // otherwise from `start` (or from 0 when start is at or beyond the end of
  // the file) up to min(end, size), empty when that end lies before the
  // start. None when there is no file.
  Result<std::optional<Bytes>> get_blob(ByteView key, BlobRange range) const;
  Result<void> put_blob(ByteView key, ByteView data) const;
  // True when a file was removed; false when there was none.
  Result<bool> delete_blob(ByteView key) const;

 private:
  std::filesystem::path root_;
  uint32_t depth_;
};

}  // namespace v1::store::blob

// The store keeps its names for the file-system back end, so callers need not name the folder.
namespace v1::store {
using blob::FsStoreSettings;
using blob::FsStore;
}  // namespace v1::store
