#include "v016/registry/pickle.h"

#include <cstdlib>

#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"
#include "platform/compress/lz4.h"
#include "platform/text/utf8.h"

namespace v016::registry::pickle {

using platform::codec::put_leb128;

void Writer::put_varint(std::uint64_t v) { put_leb128(bytes_, v); }

void write_string(std::string_view text, Writer& w) {
  w.put_varint(static_cast<std::uint32_t>(text.size()));
  w.put_bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void write_option_u64(std::optional<std::uint64_t> v, Writer& w) {
  w.put_u8(v ? 1 : 0);
  if (v) w.put_varint(*v);
}

void write_duration(types::Duration d, Writer& w) { w.put_varint(d.millis()); }

void write_option_duration(std::optional<types::Duration> v, Writer& w) {
  w.put_u8(v ? 1 : 0);
  if (v) write_duration(*v, w);
}

void write_datetime(types::UtcDateTime t, Writer& w) {
  platform::codec::put_u64_be(w.bytes(), static_cast<std::uint64_t>(t));
}

void write_ip_addr(const types::IpAddr& a, Writer& w) {
  w.put_u8(a.v6 ? 0x06 : 0x04);
  w.put_bytes(std::span(a.bytes.data(), a.size()));
}

void write_ip_mask(const types::IpAddrOrMask& a, Writer& w) {
  write_ip_addr(a.addr, w);
  w.put_bytes(std::span(a.mask.data(), a.addr.size()));
}

void write_socket_addr(const types::SocketAddr& a, Writer& w) {
  write_ip_addr(a.addr, w);
  w.put_varint(a.port);
}

void write_string_list(std::span<const std::string> list, Writer& w) {
  w.put_varint(static_cast<std::uint32_t>(list.size()));
  for (const auto& s : list) write_string(s, w);
}

void write_u64_list(std::span<const std::uint64_t> list, Writer& w) {
  w.put_varint(static_cast<std::uint32_t>(list.size()));
  for (auto v : list) w.put_varint(v);
}

void write_string_pairs(std::span<const std::pair<std::string, std::string>> pairs, Writer& w) {
  w.put_varint(static_cast<std::uint32_t>(pairs.size()));
  for (const auto& [k, v] : pairs) {
    write_string(k, w);
    write_string(v, w);
  }
}

std::optional<bool> Reader::read_bool() {
  auto b = cursor_.read_u8();
  if (!b || *b > 1) return std::nullopt;
  return *b == 1;
}

std::optional<std::uint16_t> Reader::read_binary_variant() {
  auto v = read_position();
  if (!v || *v > 1) return std::nullopt;
  return v;
}

std::optional<std::string> Reader::read_string() {
  auto len = read_count();
  if (!len) return std::nullopt;
  auto bytes = cursor_.read_bytes(*len);
  if (!bytes) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!platform::text::is_valid_utf8(text)) return std::nullopt;
  return std::string(text);
}

std::optional<std::optional<std::string>> Reader::read_option_string() {
  auto present = read_presence();
  if (!present) return std::nullopt;
  if (!*present) return std::optional<std::string>();
  auto s = read_string();
  if (!s) return std::nullopt;
  return std::optional<std::string>(std::move(*s));
}

std::optional<std::optional<std::uint64_t>> Reader::read_option_u64() {
  auto present = read_presence();
  if (!present) return std::nullopt;
  if (!*present) return std::optional<std::uint64_t>();
  auto v = read_varint();
  if (!v) return std::nullopt;
  return std::optional<std::uint64_t>(*v);
}

std::optional<types::Duration> Reader::read_duration() {
  auto v = read_varint();
  if (!v) return std::nullopt;
  return types::Duration::from_millis(*v);
}

std::optional<std::optional<types::Duration>> Reader::read_option_duration() {
  auto present = read_presence();
  if (!present) return std::nullopt;
  if (!*present) return std::optional<types::Duration>();
  auto d = read_duration();
  if (!d) return std::nullopt;
  return std::optional<types::Duration>(*d);
}

std::optional<types::UtcDateTime> Reader::read_datetime() {
  auto v = cursor_.read_fixed_be<std::uint64_t>();
  if (!v) return std::nullopt;
  return static_cast<types::UtcDateTime>(*v);
}

std::optional<types::IpAddr> Reader::read_ip_addr() {
  auto tag = cursor_.read_u8();
  if (!tag || (*tag != 0x04 && *tag != 0x06)) return std::nullopt;
  types::IpAddr a;
  a.v6 = *tag == 0x06;
  auto bytes = cursor_.read_bytes(a.size());
  if (!bytes) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), a.bytes.begin());
  return a;
}

std::optional<types::SocketAddr> Reader::read_socket_addr() {
  auto a = read_ip_addr();
  if (!a) return std::nullopt;
  auto port = read_position();
  if (!port) return std::nullopt;
  return types::SocketAddr{*a, *port};
}

std::optional<types::IpAddrOrMask> Reader::read_ip_mask() {
  auto a = read_ip_addr();
  if (!a) return std::nullopt;
  types::IpAddrOrMask m;
  m.addr = *a;
  auto bytes = cursor_.read_bytes(a->size());
  if (!bytes) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), m.mask.begin());
  return m;
}

namespace {

// Reads a counted list; room is reserved for no more elements than the
// remaining bytes could hold, so a forged count cannot claim memory.
template <class T, class F>
std::optional<std::vector<T>> read_list(Reader& r, F read_one) {
  auto n = r.read_count();
  if (!n) return std::nullopt;
  std::vector<T> out;
  out.reserve(std::min<std::size_t>(*n, r.remaining()));
  for (std::uint32_t i = 0; i < *n; ++i) {
    auto v = read_one();
    if (!v) return std::nullopt;
    out.push_back(std::move(*v));
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::string>> Reader::read_string_list() {
  return read_list<std::string>(*this, [&] { return read_string(); });
}

std::optional<std::vector<std::uint64_t>> Reader::read_u64_list() {
  return read_list<std::uint64_t>(*this, [&] { return read_varint(); });
}

std::optional<std::vector<types::IpAddrOrMask>> Reader::read_ip_mask_list() {
  return read_list<types::IpAddrOrMask>(*this, [&] { return read_ip_mask(); });
}

std::optional<std::vector<std::pair<std::string, std::string>>> Reader::read_string_pairs() {
  using Pair = std::pair<std::string, std::string>;
  return read_list<Pair>(*this, [&]() -> std::optional<Pair> {
    auto k = read_string();
    if (!k) return std::nullopt;
    auto v = read_string();
    if (!v) return std::nullopt;
    return Pair(std::move(*k), std::move(*v));
  });
}

std::optional<Reader> open(std::span<const std::uint8_t> stored) {
  if (stored.empty()) return std::nullopt;
  const std::uint8_t revision = stored[0] & 0x7F;
  if ((stored[0] & 0x80) == 0) return Reader(stored.subspan(1), revision);
  if (stored.size() <= 5) return std::nullopt;
  const auto declared = platform::codec::decode_fixed_le<std::uint32_t>(stored.data() + 1);
  auto payload = platform::compress::lz4_decompress_block(stored.subspan(5), declared);
  if (!payload) return std::nullopt;
  return Reader(std::move(*payload), revision);
}

std::vector<std::uint8_t> compress(std::vector<std::uint8_t> record) {
  if (record.empty()) std::abort();  // every encoder writes the revision byte
  const std::size_t n = record.size() - 1;
  if (n <= kCompressAbove) return record;
  auto block = platform::compress::lz4_compress_block(std::span(record).subspan(1));
  if (block.size() >= n) return record;
  std::vector<std::uint8_t> out;
  out.reserve(block.size() + 5);
  out.push_back(static_cast<std::uint8_t>(record[0] | 0x80));
  platform::codec::put_u32_le(out, static_cast<std::uint32_t>(n));
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

}  // namespace v016::registry::pickle
