// FileSystemBlobStore: every blob is one file under a base directory, its
// path following from the key alone:
//
//   path := base ('/' hex(key[i]))^min(depth, n) '/' base32(key)
//
// hex is lower-case without leading zeros ("0" to "ff"); base32 is the
// custom-alphabet byte form (generic/codec/base32_custom.h). Files hold the
// stored form exactly as handed in. Errors of the blob operations are
// "store.filesystem-error" with reason = the system's error text.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "v016/registry/schema/blob_store.h"
#include "v016/store/blob/blob_store.h"

namespace v016::store::blob {

// The base-32 name of a key.
std::string blob_file_name(ByteView key);

class FileSystemBlobStore final : public BlobBackend {
 public:
  static constexpr uint64_t kMaxDepth = 5;

  // Creates a missing base directory with its parents ("Failed to create
  // directory: {}"); an existing path is taken as it is. A depth above 5 is
  // used as 5.
  static std::expected<std::shared_ptr<FileSystemBlobStore>, std::string> open(
      const v016::registry::schema::FileSystemStore& settings);

  FileSystemBlobStore(std::filesystem::path base, uint64_t depth) : base_(std::move(base)), depth_(depth) {}

  std::filesystem::path blob_path(ByteView key) const;

  // Absent when the file's metadata cannot be read.
  Result<std::optional<Bytes>> read(ByteView key) const override;
  // A file of the same length already under the name is taken to be the
  // blob and left alone; otherwise the directories and the file are
  // created (truncating), written and flushed, not synced.
  Result<void> write(ByteView key, ByteView stored) const override;
  // False when no file is there; directories stay.
  Result<bool> remove(ByteView key) const override;

 private:
  std::filesystem::path base_;
  uint64_t depth_;
};

}  // namespace v016::store::blob
