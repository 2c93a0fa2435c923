// The identity of a SQLite source file as it was opened: absolute path with
// links resolved, size, inode and modification time. A source read as an
// unchanging file must still be that file, with no "-wal" file beside it,
// whenever the migration trusts what it read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/result.h"

namespace source_v016 {

struct SqliteFingerprint {
  std::string path;
  std::string wal_path;  // path + "-wal"
  uint64_t size = 0;
  uint64_t inode = 0;
  int64_t modified_seconds = 0;
  std::optional<uint32_t> modified_nanos;  // none: no valid modification time

  // None when the path does not resolve, a "-wal" file exists, or the file
  // status cannot be read.
  static std::optional<SqliteFingerprint> take(const std::string& path);

  // Fails (fatal, "the SQLite source {path} changed after it was opened:
  // ...") when a "-wal" file exists, the file cannot be examined, or its
  // size, inode or modification time differ.
  model::Result<void> check() const;

  friend bool operator==(const SqliteFingerprint&, const SqliteFingerprint&) = default;
};

}  // namespace source_v016
