#include "v1/store/scan_callbacks.h"

#include "platform/hash/xxh3.h"
#include "platform/text/utf8.h"

namespace v1::store {

ScanFn collect_key_values_closure(std::vector<std::pair<Bytes, Bytes>>& out, std::size_t limit) {
  return [&out, limit](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() != 10) return true;
    out.emplace_back(Bytes(key.begin(), key.end()), Bytes(value.begin(), value.end()));
    return out.size() < limit;
  };
}

ScanFn collect_keyed_values_closure(std::vector<std::tuple<Bytes, uint64_t, Bytes>>& out, std::size_t limit) {
  return [&out, limit](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() != 10) return true;
    out.emplace_back(Bytes(key.begin(), key.end()), platform::codec::decode_fixed_be<uint64_t>(key.data() + 2),
                     Bytes(value.begin(), value.end()));
    return out.size() < limit;
  };
}

ScanFn collect_range_values_closure(std::map<std::pair<uint8_t, Bytes>, Bytes>& out, uint8_t prefix) {
  return [&out, prefix](ByteView key, ByteView value) -> Result<bool> {
    out[{prefix, Bytes(key.begin(), key.end())}] = Bytes(value.begin(), value.end());
    return true;
  };
}

namespace build {

ScanFn node_lease_closure(std::vector<NodeLease>& out, uint64_t reference_time) {
  return [&out, reference_time](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() != 3 || key[0] != 1 || value.size() <= 8) return true;
    const ByteView host = value.subspan(8);
    if (!platform::text::is_valid_utf8(host)) return true;
    NodeLease lease;
    lease.host.assign(host.begin(), host.end());
    lease.expiry = platform::codec::decode_fixed_be<uint64_t>(value.data());
    lease.expired_for = reference_time > lease.expiry ? reference_time - lease.expiry : 0;
    lease.hash = platform::hash::xxh3_64(value);
    lease.node_id = platform::codec::decode_fixed_be<uint16_t>(key.data() + 1);
    out.push_back(std::move(lease));
    return true;
  };
}

}  // namespace build
}  // namespace v1::store
