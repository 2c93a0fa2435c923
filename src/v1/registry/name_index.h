// A fixed open-addressing hash index from names to their numbers over one of
// the name tables (text area, per-number offset and length). Built once, in
// place, with no allocation; a lookup hashes the name once and compares
// against the few entries on its probe path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace v1::registry::detail {

// REQUIRES: Slots is a power of two larger than twice the number of names.
template <std::size_t Slots>
class NameIndex {
 public:
  NameIndex(const char* text, const std::uint16_t* offset, const std::uint8_t* length,
            std::uint16_t count)
      : text_(text), offset_(offset), length_(length) {
    slots_.fill(kEmpty);
    for (std::uint16_t id = 0; id < count; ++id) {
      if (length[id] == 0) continue;  // reserved number
      std::size_t s = hash({text + offset[id], length[id]}) & (Slots - 1);
      while (slots_[s] != kEmpty) s = (s + 1) & (Slots - 1);
      slots_[s] = id;
    }
  }

  std::optional<std::uint16_t> find(std::string_view name) const {
    std::size_t s = hash(name) & (Slots - 1);
    while (slots_[s] != kEmpty) {
      const std::uint16_t id = slots_[s];
      if (length_[id] == name.size() && std::memcmp(text_ + offset_[id], name.data(), name.size()) == 0)
        return id;
      s = (s + 1) & (Slots - 1);
    }
    return std::nullopt;
  }

 private:
  static constexpr std::uint16_t kEmpty = 0xFFFF;

  static std::size_t hash(std::string_view s) {
    std::uint64_t h = 14695981039346656037ULL ^ s.size();
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }

  const char* text_;
  const std::uint16_t* offset_;
  const std::uint8_t* length_;
  std::array<std::uint16_t, Slots> slots_;
};

}  // namespace v1::registry::detail
