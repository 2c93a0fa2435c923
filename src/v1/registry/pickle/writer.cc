#include "v1/registry/pickle/writer.h"

#include <bit>

#include "platform/codec/fixed.h"
#include "platform/codec/prefix_varint.h"
#include "platform/codec/zigzag.h"
#include "platform/compress/lz4.h"

namespace v1::registry::pickle {

namespace codec = platform::codec;

namespace {

constexpr std::uint64_t kTwoByteLengthMax = 16383;

void write_two_byte_length(std::vector<std::uint8_t>& buf, std::size_t offset, std::uint64_t length) {
  const std::uint64_t word = length * 4 + 2;
  buf[offset] = static_cast<std::uint8_t>(word);
  buf[offset + 1] = static_cast<std::uint8_t>(word >> 8);
}

}  // namespace

BodyMark open_body(Writer& w, std::uint64_t field_count, std::uint64_t bit_count) {
  BodyMark mark{w.size(), 0, bit_count};
  w.put_u8(0);
  w.put_u8(0);
  write_varint(field_count, w);
  write_varint(bit_count, w);
  mark.flags = w.size();
  const std::uint64_t flag_bytes = (bit_count >> 3) + ((bit_count & 7) != 0 ? 1 : 0);
  w.bytes().resize(w.size() + flag_bytes, 0);
  return mark;
}

void set_flag(Writer& w, const BodyMark& mark, std::uint64_t bit) {
  w.bytes()[mark.flags + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

void close_body(Writer& w, const BodyMark& mark) {
  const std::uint64_t length = w.size() - mark.placeholder - 2;
  if (length <= kTwoByteLengthMax) write_two_byte_length(w.bytes(), mark.placeholder, length);
  else patch_length(w.bytes(), mark.placeholder, length);
}

void patch_length(std::vector<std::uint8_t>& buffer, std::size_t offset, std::uint64_t length) {
  std::vector<std::uint8_t> varint;
  codec::put_prefix_varint(varint, length);
  const auto at = buffer.begin() + static_cast<std::ptrdiff_t>(offset);
  if (varint.size() > 2) buffer.insert(at + 2, varint.size() - 2, 0);
  else if (varint.size() < 2) buffer.erase(at + 1);
  std::copy(varint.begin(), varint.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

void write_varint(std::uint64_t v, Writer& w) { codec::put_prefix_varint(w.bytes(), v); }

void write_i64(std::int64_t v, Writer& w) { write_varint(codec::zigzag_encode(v), w); }

void write_f64(double v, Writer& w) { codec::put_u64_le(w.bytes(), std::bit_cast<std::uint64_t>(v)); }

void write_u64_le(std::uint64_t v, Writer& w) { codec::put_u64_le(w.bytes(), v); }

void write_datetime(types::UTCDateTime t, Writer& w) { write_u64_le(static_cast<std::uint64_t>(t), w); }

void write_duration(types::Duration d, Writer& w) { write_varint(d.millis(), w); }

void write_string(std::string_view s, Writer& w) {
  write_varint(s.size(), w);
  w.put_bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

void write_string_list(std::span<const std::string> list, Writer& w) {
  write_varint(list.size(), w);
  for (const auto& s : list) write_string(s, w);
}

void write_u64_list(std::span<const std::uint64_t> list, Writer& w) {
  write_varint(list.size(), w);
  for (auto v : list) write_varint(v, w);
}

void write_string_pairs(std::span<const std::pair<std::string, std::string>> pairs, Writer& w) {
  write_varint(pairs.size(), w);
  for (const auto& [k, v] : pairs) {
    write_string(k, w);
    write_string(v, w);
  }
}

void write_string_struct(std::string_view s, Writer& w) {
  const BodyMark mark = open_body(w, 1, 0);
  write_string(s, w);
  close_body(w, mark);
}

void write_blob_hash(const types::BlobHash& hash, Writer& w) { w.put_bytes(hash); }

void write_ip_addr(const types::IpAddr& a, Writer& w) {
  w.put_u8(a.v6 ? 6 : 4);
  w.put_bytes(std::span(a.bytes).first(a.size()));
}

void write_ip_mask(const types::IpAddrOrMask& a, Writer& w) {
  write_ip_addr(a.addr, w);
  w.put_bytes(std::span(a.mask).first(a.addr.size()));
}

void write_socket_addr(const types::SocketAddr& a, Writer& w) {
  write_ip_addr(a.addr, w);
  write_varint(a.port, w);
}

bool keep_compressed(std::size_t payload_size, std::size_t block_size) {
  const std::size_t room = payload_size * 110 / 100 + 20;
  return block_size <= room && block_size < payload_size;
}

std::vector<std::uint8_t> compress(std::vector<std::uint8_t> value) {
  if (value.size() < kCompressFrom) return value;
  const std::size_t payload_size = value.size() - 1;
  if (payload_size >= (std::size_t{1} << 32)) return value;
  const auto payload = std::span<const std::uint8_t>(value).subspan(1);
  std::vector<std::uint8_t> block = platform::compress::lz4_compress_block(payload);
  if (!keep_compressed(payload_size, block.size())) return value;
  std::vector<std::uint8_t> out;
  out.reserve(5 + block.size());
  out.push_back(static_cast<std::uint8_t>(value[0] | 0x80));
  codec::put_u32_le(out, static_cast<std::uint32_t>(payload_size));
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

}  // namespace v1::registry::pickle
