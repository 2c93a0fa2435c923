// Lays out zero-copy archives by hand for decoder tests: nested data first,
// in field order, each list's items after their own nested data, the root
// last and aligned.
//
//   ArchiveBuilder b;
//   TextRef name = b.text("Work");
//   Rec root = b.root(56, 8);
//   root.text(0, name);
//   b.finish(root);
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace source_v016::testing {

struct TextRef {
  std::string text;
  std::size_t pos = 0;  // of the out-of-line bytes (longer than 8)
};
struct ListRef {
  std::size_t pos = 0;
  uint32_t count = 0;
};

// One fixed-size record at a known position.
struct Rec {
  std::size_t at = 0;
  std::vector<uint8_t> b;

  Rec(std::size_t position, std::size_t size) : at(position), b(size, 0) {}
  void u8(std::size_t off, uint8_t v) { b[off] = v; }
  template <class T>
  void put(std::size_t off, T v) {
    std::memcpy(b.data() + off, &v, sizeof v);
  }
  void u16(std::size_t off, uint16_t v) { put(off, v); }
  void u32(std::size_t off, uint32_t v) { put(off, v); }
  void u64(std::size_t off, uint64_t v) { put(off, v); }
  void rel(std::size_t off, std::size_t target) {
    put(off, static_cast<int32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(at + off)));
  }
  void list(std::size_t off, ListRef l) {
    rel(off, l.pos);
    u32(off + 4, l.count);
  }
  void text(std::size_t off, const TextRef& t) {
    if (t.text.size() <= 8) {
      std::memset(b.data() + off, 0xFF, 8);
      std::memcpy(b.data() + off, t.text.data(), t.text.size());
      return;
    }
    const std::size_t n = t.text.size();
    b[off] = static_cast<uint8_t>(0x80 | (n & 0x3F));
    b[off + 1] = static_cast<uint8_t>(n >> 6);
    b[off + 2] = static_cast<uint8_t>(n >> 14);
    b[off + 3] = static_cast<uint8_t>(n >> 22);
    // The offset counts from the text field itself.
    put(off + 4, static_cast<int32_t>(static_cast<int64_t>(t.pos) - static_cast<int64_t>(at + off)));
  }
};

using Filler = std::function<void(Rec&)>;

class ArchiveBuilder {
 public:
  std::vector<uint8_t> bytes;

  std::size_t pad(std::size_t align) {
    while (bytes.size() % align) bytes.push_back(0);
    return bytes.size();
  }
  std::size_t raw(std::string_view data, std::size_t align = 1) {
    const std::size_t pos = pad(align);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return pos;
  }
  TextRef text(std::string s) {
    TextRef t{std::move(s), 0};
    if (t.text.size() > 8) t.pos = raw(t.text);
    return t;
  }
  ListRef byte_list(std::string_view data) { return {raw(data), static_cast<uint32_t>(data.size())}; }
  // A list: `nested(i)` places item i's nested data and returns the filler
  // of its bytes; the items follow all nested data.
  ListRef list(std::size_t count, std::size_t size, std::size_t align, const std::function<Filler(std::size_t)>& nested) {
    std::vector<Filler> fill;
    for (std::size_t i = 0; i < count; ++i) fill.push_back(nested(i));
    const std::size_t start = pad(align);
    for (std::size_t i = 0; i < count; ++i) {
      Rec r(start + i * size, size);
      fill[i](r);
      append(r);
    }
    return {start, static_cast<uint32_t>(count)};
  }
  // A record reached by a bare relative pointer.
  std::size_t boxed(std::size_t size, std::size_t align, const Filler& fill) {
    Rec r(pad(align), size);
    fill(r);
    append(r);
    return r.at;
  }
  Rec root(std::size_t size, std::size_t align) { return Rec(pad(align), size); }
  void append(const Rec& r) {
    bytes.resize(r.at);
    bytes.insert(bytes.end(), r.b.begin(), r.b.end());
  }
};

}  // namespace source_v016::testing
