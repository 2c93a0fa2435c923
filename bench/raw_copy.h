// The raw copy the migration is measured against: every row of every table
// of an SQLite store (the blobs of a version 0.16 SQLite store are rows of
// its blob table) read and written into a fresh SQLite file, committed every
// `batch_rows` rows, with the journal and sync settings the version 1 SQLite
// store opens with (write-ahead log, full sync).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace bench {

struct RawCopyCounts {
  uint64_t tables = 0;
  uint64_t rows = 0;
  uint64_t bytes = 0;         // bytes of the values read (texts and blobs by length, numbers 8)
  uint64_t transactions = 0;  // commits made
};

// Copies `from` into `to`, which must not exist yet (nor its "-wal"/"-shm"
// files). Tables are made from their own CREATE statements, so keys and
// types are the source's; indexes follow the data, as a loader would build
// them. The error names the file and the failing step.
std::expected<RawCopyCounts, std::string> raw_copy(const std::filesystem::path& from, const std::filesystem::path& to,
                                                   uint64_t batch_rows);

}  // namespace bench
