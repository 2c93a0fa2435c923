#include "v1/store/scan_callbacks.h"

#include "platform/hash/xxh3.h"

namespace v1::store {
namespace {

// A minimal UTF-8 well-formedness check for host names.
bool valid_utf8(ByteView b) {
  std::size_t i = 0;
  while (i < b.size()) {
    const uint8_t c = b[i];
    std::size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= b.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    const uint32_t min = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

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
    if (!valid_utf8(host)) return true;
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
