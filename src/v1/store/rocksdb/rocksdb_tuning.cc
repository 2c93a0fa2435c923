#include "v1/store/rocksdb/rocksdb_tuning.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>

namespace v1::store::rocksdb {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;

constexpr std::array<Profile, 8> kProfiles = {{
    {true, std::nullopt, true, std::nullopt, false},
    {false, 16384, true, std::nullopt, true},
    {true, 16384, true, std::nullopt, true},
    {true, std::nullopt, true, 16777216, true},
    {false, 16384, false, 16777216, true},
    {true, std::nullopt, false, std::nullopt, false},
    {true, std::nullopt, false, std::nullopt, false},
    {true, std::nullopt, true, std::nullopt, false},
}};

}  // namespace

uint64_t cache_capacity(std::optional<uint64_t> cache_size, uint64_t memory) {
  if (cache_size) return *cache_size;
  if (memory == 0) return 256 * kMiB;
  if (memory < kGiB) return memory / 4;
  return std::max<uint64_t>(256 * kMiB, std::min<uint64_t>(memory / 8, 8 * kGiB));
}

uint64_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages < 0 || page_size < 0) return 0;
  uint64_t out = 0;
  if (__builtin_mul_overflow(static_cast<uint64_t>(pages), static_cast<uint64_t>(page_size), &out)) return 0;
  return out;
}

int cache_shard_bits(uint64_t capacity) {
  const uint64_t units = std::max<uint64_t>(capacity / (8 * kMiB), 1);
  return std::min(static_cast<int>(std::bit_width(units)) - 1, 6);
}

uint64_t write_buffer_size(uint64_t buffer_size) {
  return std::clamp<uint64_t>(buffer_size / 4, 4 * kMiB, 64 * kMiB);
}

const Profile& profile(int number) { return kProfiles.at(static_cast<std::size_t>(number)); }

ColumnFamilyTuning column_family(uint8_t subspace) {
  ColumnFamilyTuning t;
  switch (subspace) {
    case 'a':
    case 'b':
    case 'i':
    case 'x':
      t.profile = 1;
      break;
    case 'l':
      t.profile = 1;
      t.periodic_compaction_seconds = 86400;
      break;
    case 'c':
      t.profile = 7;
      t.blob_files = true;
      t.min_blob_size = 16384;
      t.blob_lz4 = true;
      break;
    case 'e':
    case 'f':
    case 'h':
    case 'j':
    case 'k':
    case 'r':
    case 'w':
      t.profile = 3;
      break;
    case 'n':
      t.profile = 5;
      break;
    case 'q':
    case 'y':
      t.profile = 4;
      break;
    case 't':
      t.profile = 6;
      t.blob_files = true;
      break;
    case 'v':
    case 'z':
      t.profile = 2;
      break;
    default:  // d, g, m, o, p, s, u
      t.profile = 0;
      break;
  }
  return t;
}

}  // namespace v1::store::rocksdb
