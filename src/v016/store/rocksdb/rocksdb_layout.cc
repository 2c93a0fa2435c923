#include "v016/store/rocksdb/rocksdb_layout.h"

#include <array>

#include "generic/store/saturating_add.h"
#include "platform/codec/fixed.h"

namespace v016::store::rocksdb {
namespace {

using P = RocksDbProfile;

constexpr std::array<RocksDbColumnFamily, 26> kFamilies = {{
    {'t', P::BlobFiles}, {'n', P::Counter},     {'u', P::Counter},   {'y', P::Counter},     {'i', P::Scan},
    {'a', P::Scan},      {'f', P::Churn},       {'j', P::Churn},     {'k', P::Churn},       {'m', P::Churn},
    {'p', P::PointLookup}, {'s', P::PointLookup}, {'e', P::Churn},   {'q', P::ScanChurn},   {'h', P::Churn},
    {'r', P::Churn},     {'l', P::Scan},        {'o', P::PointLookup}, {'x', P::Scan},      {'z', P::Scan},
    {'w', P::Churn},     {'b', P::Scan},        {'g', P::PointLookup}, {'d', P::PointLookup}, {'v', P::Scan},
    {'c', P::Scan},
}};

Error not_supported(std::string_view details) {
  return Error(v016::trc::StoreEvent::NotSupported).ctx(v016::trc::Key::Details, v016::trc::Value::fixed(details));
}

// Adds the operands in order; each sum saturates at the 64-bit range, as
// counters do on every back end.
std::optional<uint64_t> add_operands(uint64_t sum, std::span<const ByteView> operands) {
  for (ByteView op : operands) {
    if (op.size() != 8) return std::nullopt;
    sum = static_cast<uint64_t>(generic::store::saturating_add(
        static_cast<int64_t>(sum), platform::codec::decode_fixed_le<int64_t>(op.data())));
  }
  return sum;
}

std::optional<Bytes> encode(std::optional<uint64_t> sum) {
  if (!sum) return std::nullopt;
  Bytes out;
  platform::codec::put_u64_le(out, *sum);
  return out;
}

}  // namespace

std::span<const RocksDbColumnFamily> rocksdb_column_families(bool blob_only) {
  return blob_only ? std::span(kFamilies).first(1) : std::span(kFamilies);
}

Result<void> rocksdb_check_writable(RocksDbMode mode) {
  if (mode == RocksDbMode::ReadWrite) return {};
  return std::unexpected(not_supported("RocksDB store is opened read-only"));
}

Result<void> rocksdb_check_blob_instance(RocksDbMode mode, uint8_t subspace) {
  if (mode != RocksDbMode::BlobInstance || subspace == 't') return {};
  return std::unexpected(not_supported("RocksDB blob instances only serve blobs"));
}

std::optional<Bytes> rocksdb_counter_full_merge(std::optional<ByteView> existing, std::span<const ByteView> operands) {
  uint64_t start = 0;
  if (existing) {
    if (existing->size() != 8) return std::nullopt;
    start = platform::codec::decode_fixed_le<uint64_t>(existing->data());
  }
  return encode(add_operands(start, operands));
}

std::optional<Bytes> rocksdb_counter_partial_merge(std::span<const ByteView> operands) {
  return encode(add_operands(0, operands));
}

}  // namespace v016::store::rocksdb
