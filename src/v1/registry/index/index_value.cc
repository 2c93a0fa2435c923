#include "v1/registry/index/index_value.h"

#include <functional>

#include "platform/codec/fixed.h"

namespace v1::registry::index {

void IndexValue::append_key_bytes(std::vector<std::uint8_t>& out) const {
  switch (kind_) {
    case Kind::Text:
    case Kind::Bytes: {
      const std::string_view d = data();
      out.insert(out.end(), d.begin(), d.end());
      break;
    }
    case Kind::U64: platform::codec::put_u64_be(out, number_); break;
    case Kind::U32: platform::codec::put_u32_be(out, static_cast<std::uint32_t>(number_)); break;
    case Kind::U16: platform::codec::put_u16_be(out, static_cast<std::uint16_t>(number_)); break;
    case Kind::None: break;
  }
}

std::vector<std::uint8_t> IndexValue::to_bytes() const {
  std::vector<std::uint8_t> out;
  append_key_bytes(out);
  return out;
}

std::vector<std::uint8_t> IndexValue::to_key_bytes() const {
  std::vector<std::uint8_t> out = to_bytes();
  if (kind_ == Kind::Text) out.push_back(0x00);
  return out;
}

std::vector<std::uint8_t> IndexValue::pair_to_bytes(const IndexValue& first, const IndexValue& second) {
  std::vector<std::uint8_t> out = first.to_bytes();
  if (second.kind_ == Kind::Text || second.kind_ == Kind::Bytes) out.push_back(0x00);
  second.append_key_bytes(out);
  return out;
}

std::size_t IndexValue::hash() const {
  std::size_t h = static_cast<std::size_t>(kind_) * 0x9E3779B97F4A7C15ULL;
  if (kind_ == Kind::Text || kind_ == Kind::Bytes) return h ^ std::hash<std::string_view>{}(data());
  return h ^ std::hash<std::uint64_t>{}(number_);
}

}  // namespace v1::registry::index
