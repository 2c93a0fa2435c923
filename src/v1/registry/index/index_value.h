// The value an index entry carries, and the bytes it takes in a key:
//
//   Text  := UTF-8 bytes            U64 := u64-be     U16 := u16-be
//   Bytes := the bytes              U32 := u32-be     None := nothing
//
//   key form  := value-bytes, then 0x00 after a Text value
//   pair form := first value-bytes, then the second value:
//                numbers big-endian | nothing for None | 0x00 bytes (Text, Bytes)
//
// Text is either borrowed from the object being indexed or owned (a
// lower-cased word); which one does not matter for equality.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace v1::registry::index {

class IndexValue {
 public:
  enum class Kind : std::uint8_t { Text, Bytes, U64, U32, U16, None };

  IndexValue() = default;  // None

  // REQUIRES: `text` outlives the value.
  static IndexValue text(std::string_view text) { return IndexValue(Kind::Text, 0, {}, text, false); }
  static IndexValue owned_text(std::string text) { return IndexValue(Kind::Text, 0, std::move(text), {}, true); }
  static IndexValue bytes(std::string bytes) { return IndexValue(Kind::Bytes, 0, std::move(bytes), {}, true); }
  static IndexValue u64(std::uint64_t v) { return IndexValue(Kind::U64, v, {}, {}, false); }
  static IndexValue u32(std::uint32_t v) { return IndexValue(Kind::U32, v, {}, {}, false); }
  static IndexValue u16(std::uint16_t v) { return IndexValue(Kind::U16, v, {}, {}, false); }
  static IndexValue none() { return IndexValue(); }

  Kind kind() const { return kind_; }
  // Text and Bytes: the bytes held.
  std::string_view data() const { return owned_ ? std::string_view(storage_) : view_; }
  // U64, U32, U16: the number.
  std::uint64_t number() const { return number_; }

  // Appends the value's key bytes.
  void append_key_bytes(std::vector<std::uint8_t>& out) const;
  // The value's bytes (the same as append_key_bytes).
  std::vector<std::uint8_t> to_bytes() const;
  // The value's bytes, a Text value followed by one 0x00 byte.
  std::vector<std::uint8_t> to_key_bytes() const;
  // `first`'s bytes, then `second`'s, a Text or Bytes second value after a
  // 0x00 separator. This is the unique-key value of a (value, scope) pair.
  static std::vector<std::uint8_t> pair_to_bytes(const IndexValue& first, const IndexValue& second);

  std::size_t hash() const;
  friend bool operator==(const IndexValue& a, const IndexValue& b) {
    if (a.kind_ != b.kind_) return false;
    if (a.kind_ == Kind::Text || a.kind_ == Kind::Bytes) return a.data() == b.data();
    return a.number_ == b.number_;
  }

 private:
  IndexValue(Kind kind, std::uint64_t number, std::string storage, std::string_view view, bool owned)
      : kind_(kind), owned_(owned), number_(number), storage_(std::move(storage)), view_(view) {}

  Kind kind_ = Kind::None;
  bool owned_ = false;
  std::uint64_t number_ = 0;
  std::string storage_;
  std::string_view view_;
};

}  // namespace v1::registry::index

// The registry's callers name these without the folder.
namespace v1::registry {
using index::IndexValue;
}  // namespace v1::registry
