#include "v1/registry/pickle/reader.h"

#include <bit>

#include "platform/codec/fixed.h"
#include "platform/codec/prefix_varint.h"
#include "platform/codec/zigzag.h"
#include "platform/compress/lz4.h"
#include "platform/text/utf8.h"

namespace v1::registry::pickle {

namespace codec = platform::codec;

std::optional<std::uint64_t> read_varint(std::span<const std::uint8_t>& slice) {
  std::size_t used = 0;
  auto v = codec::get_prefix_varint(slice, &used);
  if (v) slice = slice.subspan(used);
  return v;
}

std::optional<std::span<const std::uint8_t>> Reader::take(std::size_t n) {
  if (n > remaining()) return std::nullopt;
  auto out = data_.subspan(position_, n);
  position_ += n;
  return out;
}

std::optional<std::uint64_t> Reader::read_varint() {
  std::size_t used = 0;
  auto v = codec::get_prefix_varint(data_.subspan(position_, remaining()), &used);
  if (v) position_ += used;
  return v;
}

std::optional<std::uint64_t> Reader::read_u64_le() {
  auto b = take(8);
  if (!b) return std::nullopt;
  return codec::decode_fixed_le<std::uint64_t>(b->data());
}

std::optional<std::int64_t> Reader::read_i64() {
  auto v = read_varint();
  if (!v) return std::nullopt;
  return codec::zigzag_decode(*v);
}

std::optional<double> Reader::read_f64() {
  auto v = read_u64_le();
  if (!v) return std::nullopt;
  return std::bit_cast<double>(*v);
}

std::optional<types::UTCDateTime> Reader::read_datetime() {
  auto v = read_u64_le();
  if (!v) return std::nullopt;
  return static_cast<types::UTCDateTime>(*v);
}

std::optional<types::Duration> Reader::read_duration() {
  auto v = read_varint();
  if (!v) return std::nullopt;
  return types::Duration::from_millis(*v);
}

std::optional<std::string> Reader::read_string() {
  auto n = read_varint();
  if (!n || *n > remaining()) return std::nullopt;
  auto b = take(static_cast<std::size_t>(*n));
  if (!platform::text::is_valid_utf8(*b)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(b->data()), b->size());
}

std::optional<std::vector<std::string>> Reader::read_string_list() {
  auto n = read_count();
  if (!n) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(reserve_bound(*n));
  for (std::uint64_t i = 0; i < *n; ++i) {
    auto s = read_string();
    if (!s) return std::nullopt;
    out.push_back(std::move(*s));
  }
  return out;
}

std::optional<std::vector<std::uint64_t>> Reader::read_u64_list() {
  auto n = read_count();
  if (!n) return std::nullopt;
  std::vector<std::uint64_t> out;
  out.reserve(reserve_bound(*n));
  for (std::uint64_t i = 0; i < *n; ++i) {
    auto v = read_varint();
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

std::optional<std::vector<std::pair<std::string, std::string>>> Reader::read_string_pairs() {
  auto n = read_count();
  if (!n) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(reserve_bound(*n));
  for (std::uint64_t i = 0; i < *n; ++i) {
    auto k = read_string();
    if (!k) return std::nullopt;
    auto v = read_string();
    if (!v) return std::nullopt;
    out.emplace_back(std::move(*k), std::move(*v));
  }
  return out;
}

std::optional<std::string> Reader::read_string_struct() {
  auto body = enter_body();
  if (!body) return std::nullopt;
  std::string out;
  if (body->has_field(0)) {
    auto s = read_string();
    if (!s) return std::nullopt;
    out = std::move(*s);
  }
  leave_body(*body);
  return out;
}

std::optional<std::uint8_t> Reader::read_u8() {
  auto b = take(1);
  if (!b) return std::nullopt;
  return (*b)[0];
}

std::optional<types::BlobHash> Reader::read_blob_hash() {
  auto b = take(32);
  if (!b) return std::nullopt;
  types::BlobHash out;
  std::copy(b->begin(), b->end(), out.begin());
  return out;
}

std::optional<types::IpAddr> Reader::read_ip_addr() {
  auto tag = take(1);
  if (!tag) return std::nullopt;
  types::IpAddr out;
  if ((*tag)[0] == 6) out.v6 = true;
  else if ((*tag)[0] != 4) return std::nullopt;
  auto b = take(out.size());
  if (!b) return std::nullopt;
  std::copy(b->begin(), b->end(), out.bytes.begin());
  return out;
}

std::optional<types::IpAddrOrMask> Reader::read_ip_mask() {
  auto addr = read_ip_addr();
  if (!addr) return std::nullopt;
  types::IpAddrOrMask out{*addr, {}};
  auto m = take(addr->size());
  if (!m) return std::nullopt;
  std::copy(m->begin(), m->end(), out.mask.begin());
  return out;
}

std::optional<types::SocketAddr> Reader::read_socket_addr() {
  auto addr = read_ip_addr();
  if (!addr) return std::nullopt;
  auto port = read_varint();
  // A port is 16 bits wide; a larger stored number is no port.
  if (!port || *port > 0xFFFF) return std::nullopt;
  return types::SocketAddr{*addr, static_cast<std::uint16_t>(*port)};
}

std::optional<std::uint16_t> Reader::read_index(std::size_t count) {
  auto v = read_varint();
  if (!v || *v > 0xFFFF || *v >= count) return std::nullopt;
  return static_cast<std::uint16_t>(*v);
}

std::optional<Body> Reader::enter_body() {
  auto length = read_varint();
  if (!length || *length > remaining()) return std::nullopt;
  Body body;
  body.body_end = position_ + static_cast<std::size_t>(*length);
  body.outer_end = end_;
  end_ = body.body_end;
  auto fields = read_varint();
  if (!fields) return std::nullopt;
  auto bits = read_varint();
  if (!bits) return std::nullopt;
  body.field_count = *fields;
  body.bit_count = *bits;
  const std::uint64_t flag_bytes = (*bits >> 3) + ((*bits & 7) != 0 ? 1 : 0);
  if (flag_bytes > remaining()) return std::nullopt;
  auto flags = take(static_cast<std::size_t>(flag_bytes));
  const std::size_t used = flags->size() < 8 ? flags->size() : 8;
  for (std::size_t i = used; i > 0; --i) body.flags = (body.flags << 8) | (*flags)[i - 1];
  return body;
}

std::optional<Reader> open(std::span<const std::uint8_t> stored) {
  if (stored.empty()) return std::nullopt;
  const std::uint8_t first = stored[0];
  const auto format = static_cast<std::uint8_t>(first & 0x7F);
  if ((first & 0x80) == 0) return Reader(stored.subspan(1), format);
  if (stored.size() <= 5) return std::nullopt;
  const auto declared = codec::decode_fixed_le<std::uint32_t>(stored.data() + 1);
  if (declared == 0) return std::nullopt;
  auto payload = platform::compress::lz4_decompress_block(stored.subspan(5), declared);
  if (!payload) return std::nullopt;
  return Reader(std::move(*payload), format);
}

}  // namespace v1::registry::pickle
