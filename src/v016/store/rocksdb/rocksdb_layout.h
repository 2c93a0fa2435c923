// The layout of a version 0.16 store kept in RocksDB, as far as it is fixed
// independently of the database library: the open modes and their guards,
// the column families with their option profiles, and the counter merge.
// Building the RocksDB option objects from the profiles is the opener's.
//
//   counter := i64 as 8 bytes little-endian; merges add, saturating at the
//              64-bit range
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "v016/store/bytes.h"

namespace v016::store::rocksdb {

enum class RocksDbMode : uint8_t {
  ReadWrite = 0,     // all 26 column families, optimistic transactions
  ReadOnly = 1,      // all 26, read-only
  BlobInstance = 2,  // only 't', read-only, blobs only
};

// The options profile of a column family.
enum class RocksDbProfile : uint8_t {
  PointLookup = 0,  // bloom filter 10 bits per key, LZ4
  Scan = 1,         // no filter, 16384-byte blocks, LZ4
  Churn = 2,        // bloom filter, LZ4, 16 MiB target files, compact on deletions (4096, 1024, 0.5)
  ScanChurn = 3,    // no filter, 16384-byte blocks, no compression, as Churn otherwise
  Counter = 4,      // bloom filter, no compression, the counter merge operator "merge"
  BlobFiles = 5,    // bloom filter, no compression, blob files ('t' only)
};

struct RocksDbColumnFamily {
  uint8_t name;  // the subspace letter
  RocksDbProfile profile;
};

// The column families in their declared order: with `blob_only` only 't';
// otherwise the 26 families t, n, u, y, i, a, f, j, k, m, p, s, e, q, h, r,
// l, o, x, z, w, b, g, d, v, c.
std::span<const RocksDbColumnFamily> rocksdb_column_families(bool blob_only);

// Succeeds for ReadWrite; otherwise "store.not-supported" with details
// "RocksDB store is opened read-only". Called before every write.
Result<void> rocksdb_check_writable(RocksDbMode mode);

// Fails a BlobInstance for every letter but 't' with "store.not-supported"
// and details "RocksDB blob instances only serve blobs". Called before
// every read.
Result<void> rocksdb_check_blob_instance(RocksDbMode mode, uint8_t subspace);

// The counter merge. Full merge: the existing value (0 when absent) plus
// every operand; partial merge: the sum of the operands. Nothing when a
// value or an operand is not exactly 8 bytes (the merge fails).
std::optional<Bytes> rocksdb_counter_full_merge(std::optional<ByteView> existing, std::span<const ByteView> operands);
std::optional<Bytes> rocksdb_counter_partial_merge(std::span<const ByteView> operands);

}  // namespace v016::store::rocksdb
