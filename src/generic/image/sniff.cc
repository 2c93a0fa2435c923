#include "generic/image/sniff.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace generic::image {
namespace {

constexpr std::string_view kTypeNames[] = {
    "aseprite", "bmp",  "dds", "exr", "farbfeld", "gif", "hdr", "heif", "ico",  "ilbm", "jpeg",
    "jxl",      "ktx2", "png", "pnm", "psd",      "qoi", "tga", "tiff", "vtf",  "webp",
};

// Readers that answer nothing past the end of the data.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  std::size_t size() const { return data_.size(); }
  // The unsigned number in the `n` bytes at `at`, most significant first
  // (be) or last (le); nothing when they run past the end.
  std::optional<std::uint64_t> be(std::size_t at, std::size_t n) const { return number(at, n, true); }
  std::optional<std::uint64_t> le(std::size_t at, std::size_t n) const { return number(at, n, false); }
  bool has(std::size_t at, std::string_view text) const { return at <= data_.size() && data_.substr(at).starts_with(text); }
  std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(data_[at]); }
  std::string_view view() const { return data_; }

 private:
  std::optional<std::uint64_t> number(std::size_t at, std::size_t n, bool big_endian) const {
    if (at > data_.size() || n > data_.size() - at) return std::nullopt;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | byte(big_endian ? at + i : at + n - 1 - i);
    return v;
  }

  std::string_view data_;
};

std::optional<ImageSize> pair(std::optional<std::uint64_t> w, std::optional<std::uint64_t> h) {
  if (!w || !h) return std::nullopt;
  return ImageSize{*w, *h};
}

std::uint64_t abs32(std::uint64_t v) {
  const auto s = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return s < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(s)) : static_cast<std::uint64_t>(s);
}

bool is_heif_brand(std::string_view brand) {
  for (std::string_view b : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"})
    if (brand == b) return true;
  return false;
}

std::optional<ImageSize> jpeg_size(const Bytes& b) {
  for (std::size_t at = 2; at + 4 <= b.size();) {
    if (b.byte(at) != 0xFF) return std::nullopt;
    const std::uint8_t marker = b.byte(at + 1);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const auto length = b.be(at + 2, 2);
    if (!length || *length < 2) return std::nullopt;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return pair(b.be(at + 7, 2), b.be(at + 5, 2));
    at += 2 + *length;
  }
  return std::nullopt;
}

std::optional<ImageSize> tiff_size(const Bytes& b) {
  const bool little = b.has(0, "II");
  auto read = [&](std::size_t at, std::size_t n) { return little ? b.le(at, n) : b.be(at, n); };
  const auto ifd = read(4, 4);
  if (!ifd) return std::nullopt;
  const auto count = read(*ifd, 2);
  if (!count) return std::nullopt;
  std::optional<std::uint64_t> width, height;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::size_t entry = *ifd + 2 + 12 * i;
    const auto tag = read(entry, 2), type = read(entry + 2, 2);
    if (!tag || !type) return std::nullopt;
    if (*tag != 256 && *tag != 257) continue;
    std::optional<std::uint64_t> value = *type == 3 ? read(entry + 8, 2) : *type == 4 ? read(entry + 8, 4) : std::nullopt;
    (*tag == 256 ? width : height) = value;
  }
  return pair(width, height);
}

std::optional<ImageSize> webp_size(const Bytes& b) {
  if (b.has(12, "VP8 ")) {
    const auto w = b.le(26, 2), h = b.le(28, 2);
    if (!w || !h) return std::nullopt;
    return ImageSize{*w & 0x3FFF, *h & 0x3FFF};
  }
  if (b.has(12, "VP8L")) {
    const auto bits = b.le(21, 4);
    if (!bits) return std::nullopt;
    return ImageSize{(*bits & 0x3FFF) + 1, ((*bits >> 14) & 0x3FFF) + 1};
  }
  if (b.has(12, "VP8X")) {
    const auto w = b.le(24, 3), h = b.le(27, 3);
    if (!w || !h) return std::nullopt;
    return ImageSize{*w + 1, *h + 1};
  }
  return std::nullopt;
}

std::optional<ImageSize> ico_size(const Bytes& b) {
  const auto count = b.le(4, 2);
  if (!count || *count == 0) return std::nullopt;
  std::optional<ImageSize> best;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    if (entry + 2 > b.size()) return std::nullopt;
    const ImageSize s{b.byte(entry) == 0 ? 256u : b.byte(entry), b.byte(entry + 1) == 0 ? 256u : b.byte(entry + 1)};
    if (!best || s.width * s.height > best->width * best->height) best = s;
  }
  return best;
}

// The size of the first "BMHD" chunk of an IFF file.
std::optional<ImageSize> ilbm_size(const Bytes& b) {
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const auto length = b.be(at + 4, 4);
    if (!length) return std::nullopt;
    if (b.has(at, "BMHD")) return pair(b.be(at + 8, 2), b.be(at + 10, 2));
    at += 8 + *length + (*length & 1);
  }
  return std::nullopt;
}

// The header lines of a Radiance picture, then "-Y height +X width".
std::optional<ImageSize> hdr_size(const Bytes& b) {
  std::string_view s = b.view();
  const std::size_t blank = s.find("\n\n");
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view line = s.substr(blank + 2);
  line = line.substr(0, line.find('\n'));
  std::optional<std::uint64_t> width, height;
  std::size_t i = 0;
  auto word = [&]() {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    return line.substr(start, i - start);
  };
  for (int k = 0; k < 2; ++k) {
    const std::string_view axis = word(), number = word();
    if (axis.size() != 2 || number.empty() || !std::all_of(number.begin(), number.end(), [](char c) {
          return c >= '0' && c <= '9';
        }) || number.size() > 18)
      return std::nullopt;
    const std::uint64_t n = std::strtoull(std::string(number).c_str(), nullptr, 10);
    if (axis[1] == 'Y') height = n;
    else if (axis[1] == 'X') width = n;
  }
  return pair(width, height);
}

// The first two numbers of a PNM header ("P7": the WIDTH and HEIGHT lines).
std::optional<ImageSize> pnm_size(const Bytes& b) {
  std::string_view s = b.view().substr(2);
  std::optional<std::uint64_t> numbers[2];
  std::optional<std::uint64_t> p7_width, p7_height;
  std::size_t found = 0;
  std::string_view pending_key;
  for (std::size_t i = 0; i < s.size() && found < 2;) {
    const char c = s[i];
    if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n' && s[i] != '#') ++i;
    const std::string_view token = s.substr(start, i - start);
    const bool digits = token.size() <= 18 && std::all_of(token.begin(), token.end(), [](char d) {
      return d >= '0' && d <= '9';
    });
    if (b.byte(1) == '7') {
      if (digits && pending_key == "WIDTH") p7_width = std::strtoull(std::string(token).c_str(), nullptr, 10);
      if (digits && pending_key == "HEIGHT") p7_height = std::strtoull(std::string(token).c_str(), nullptr, 10);
      if (token == "ENDHDR") break;
      pending_key = token;
      continue;
    }
    if (!digits) return std::nullopt;
    numbers[found++] = std::strtoull(std::string(token).c_str(), nullptr, 10);
  }
  if (b.byte(1) == '7') return pair(p7_width, p7_height);
  return pair(numbers[0], numbers[1]);
}

std::optional<ImageSize> exr_size(const Bytes& b) {
  for (std::size_t at = 8; at < b.size();) {
    const std::string_view rest = b.view().substr(at);
    const std::size_t name_end = rest.find('\0');
    if (name_end == std::string_view::npos || name_end == 0) return std::nullopt;
    const std::string_view name = rest.substr(0, name_end);
    const std::size_t type_end = rest.find('\0', name_end + 1);
    if (type_end == std::string_view::npos) return std::nullopt;
    const auto length = b.le(at + type_end + 1, 4);
    if (!length) return std::nullopt;
    const std::size_t value = at + type_end + 5;
    if (name == "dataWindow") {
      const auto x0 = b.le(value, 4), y0 = b.le(value + 4, 4), x1 = b.le(value + 8, 4), y1 = b.le(value + 12, 4);
      if (!x0 || !y0 || !x1 || !y1) return std::nullopt;
      auto span = [](std::uint64_t lo, std::uint64_t hi) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(hi)) -
                                          static_cast<std::int32_t>(lo) + 1);
      };
      return ImageSize{span(*x0, *x1), span(*y0, *y1)};
    }
    at = value + *length;
  }
  return std::nullopt;
}

// The largest "ispe" property in the "meta" box of a HEIF file.
std::optional<ImageSize> heif_size(const Bytes& b) {
  std::optional<ImageSize> best;
  // Walks the boxes in [begin, end), descending into the containers that
  // lead to the item properties.
  auto walk = [&](auto&& self, std::size_t begin, std::size_t end, int depth) -> void {
    for (std::size_t at = begin; at + 8 <= end && depth < 8;) {
      auto size = b.be(at, 4);
      if (!size) return;
      std::size_t header = 8;
      if (*size == 1) {
        size = b.be(at + 8, 8);
        header = 16;
        if (!size) return;
      } else if (*size == 0) {
        size = end - at;
      }
      if (*size < header || *size > end - at) return;
      const std::string_view type = b.view().substr(at + 4, 4);
      if (type == "meta") self(self, at + header + 4, at + *size, depth + 1);
      else if (type == "iprp" || type == "ipco") self(self, at + header, at + *size, depth + 1);
      else if (type == "ispe") {
        if (auto s = pair(b.be(at + header + 4, 4), b.be(at + header + 8, 4)))
          if (!best || s->width * s->height > best->width * best->height) best = s;
      }
      at += *size;
    }
  };
  walk(walk, 0, b.size(), 0);
  return best;
}

// JPEG XL: the size header at the start of the code stream.
class JxlBits {
 public:
  explicit JxlBits(std::string_view data) : data_(data) {}
  std::optional<std::uint64_t> read(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i, ++pos_) {
      if (pos_ / 8 >= data_.size()) return std::nullopt;
      v |= static_cast<std::uint64_t>((static_cast<std::uint8_t>(data_[pos_ / 8]) >> (pos_ % 8)) & 1) << i;
    }
    return v;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

std::optional<ImageSize> jxl_codestream_size(std::string_view stream) {
  if (stream.size() < 2 || static_cast<std::uint8_t>(stream[0]) != 0xFF || stream[1] != 0x0A) return std::nullopt;
  JxlBits bits(stream.substr(2));
  auto dimension = [&]() -> std::optional<std::uint64_t> {
    static constexpr int kBits[] = {9, 13, 18, 30};
    const auto selector = bits.read(2);
    if (!selector) return std::nullopt;
    const auto v = bits.read(kBits[*selector]);
    if (!v) return std::nullopt;
    return *v + 1;
  };
  const auto small = bits.read(1);
  if (!small) return std::nullopt;
  std::optional<std::uint64_t> height;
  if (*small) {
    const auto h = bits.read(5);
    if (h) height = (*h + 1) * 8;
  } else {
    height = dimension();
  }
  if (!height) return std::nullopt;
  const auto ratio = bits.read(3);
  if (!ratio) return std::nullopt;
  static constexpr std::uint64_t kRatios[][2] = {{1, 1}, {12, 10}, {4, 3}, {3, 2}, {16, 9}, {5, 4}, {2, 1}};
  if (*ratio != 0) return ImageSize{*height * kRatios[*ratio - 1][0] / kRatios[*ratio - 1][1], *height};
  std::optional<std::uint64_t> width;
  if (*small) {
    const auto w = bits.read(5);
    if (w) width = (*w + 1) * 8;
  } else {
    width = dimension();
  }
  return pair(width, height);
}

std::optional<ImageSize> jxl_size(const Bytes& b) {
  if (b.byte(0) == 0xFF) return jxl_codestream_size(b.view());
  // The container: the code stream is in a "jxlc" box, or split over "jxlp"
  // boxes (after a four-byte index).
  for (std::size_t at = 0; at + 8 <= b.size();) {
    const auto size = b.be(at, 4);
    if (!size || (*size != 0 && *size < 8)) return std::nullopt;
    const std::string_view type = b.view().substr(at + 4, 4);
    if (type == "jxlc") return jxl_codestream_size(b.view().substr(at + 8));
    if (type == "jxlp") return jxl_codestream_size(b.view().substr(std::min(b.size(), at + 12)));
    if (*size == 0) return std::nullopt;
    at += *size;
  }
  return std::nullopt;
}

}  // namespace

std::string_view image_type_name(ImageType type) { return kTypeNames[static_cast<std::size_t>(type)]; }

std::optional<ImageType> sniff_image_type(std::string_view data) {
  const Bytes b(data);
  if (b.has(0, "\x89PNG")) return ImageType::Png;
  if (b.has(0, "\xFF\xD8\xFF")) return ImageType::Jpeg;
  if (b.has(0, "GIF8")) return ImageType::Gif;
  if (b.has(0, "RIFF") && b.has(8, "WEBP")) return ImageType::Webp;
  if (b.has(0, std::string_view("II*\0", 4)) || b.has(0, std::string_view("MM\0*", 4))) return ImageType::Tiff;
  if (b.has(0, "BM")) return ImageType::Bmp;
  if (b.has(0, std::string_view("\0\0\1\0", 4))) return ImageType::Ico;
  if (b.has(0, "8BPS")) return ImageType::Psd;
  if (b.has(0, "DDS ")) return ImageType::Dds;
  if (b.has(0, "qoif")) return ImageType::Qoi;
  if (b.has(0, "farbfeld")) return ImageType::Farbfeld;
  if (b.has(0, "#?RADIANCE") || b.has(0, "#?RGBE")) return ImageType::Hdr;
  if (b.has(0, "\x76\x2F\x31\x01")) return ImageType::Exr;
  if (b.has(0, "\xABKTX 20\xBB\r\n\x1A\n")) return ImageType::Ktx2;
  if (b.has(0, std::string_view("VTF\0", 4))) return ImageType::Vtf;
  if (b.has(0, "\xFF\x0A") || b.has(0, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12))) return ImageType::Jxl;
  if (b.has(0, "FORM") && (b.has(8, "ILBM") || b.has(8, "PBM "))) return ImageType::Ilbm;
  if (b.has(4, "ftyp") && data.size() >= 12 && is_heif_brand(data.substr(8, 4))) return ImageType::Heif;
  if (b.size() >= 6 && b.byte(4) == 0xE0 && b.byte(5) == 0xA5) return ImageType::Aseprite;
  if (b.size() >= 2 && b.byte(0) == 'P' && b.byte(1) >= '1' && b.byte(1) <= '7') return ImageType::Pnm;
  constexpr std::string_view kTgaFooter("TRUEVISION-XFILE.\0", 18);
  if (data.size() >= 26 + 18 && data.ends_with(kTgaFooter)) return ImageType::Tga;
  return std::nullopt;
}

std::optional<ImageSize> image_size(std::string_view data) {
  const auto type = sniff_image_type(data);
  if (!type) return std::nullopt;
  const Bytes b(data);
  switch (*type) {
    case ImageType::Aseprite: return pair(b.le(8, 2), b.le(10, 2));
    case ImageType::Bmp: {
      const auto header = b.le(14, 4);
      if (!header) return std::nullopt;
      if (*header == 12) return pair(b.le(18, 2), b.le(20, 2));
      const auto w = b.le(18, 4), h = b.le(22, 4);
      if (!w || !h) return std::nullopt;
      return ImageSize{abs32(*w), abs32(*h)};
    }
    case ImageType::Dds: return pair(b.le(16, 4), b.le(12, 4));
    case ImageType::Exr: return exr_size(b);
    case ImageType::Farbfeld: return pair(b.be(8, 4), b.be(12, 4));
    case ImageType::Gif: return pair(b.le(6, 2), b.le(8, 2));
    case ImageType::Hdr: return hdr_size(b);
    case ImageType::Heif: return heif_size(b);
    case ImageType::Ico: return ico_size(b);
    case ImageType::Ilbm: return ilbm_size(b);
    case ImageType::Jpeg: return jpeg_size(b);
    case ImageType::Jxl: return jxl_size(b);
    case ImageType::Ktx2: return pair(b.le(20, 4), b.le(24, 4));
    case ImageType::Png: return pair(b.be(16, 4), b.be(20, 4));
    case ImageType::Pnm: return pnm_size(b);
    case ImageType::Psd: return pair(b.be(18, 4), b.be(14, 4));
    case ImageType::Qoi: return pair(b.be(4, 4), b.be(8, 4));
    case ImageType::Tga: return pair(b.le(12, 2), b.le(14, 2));
    case ImageType::Tiff: return tiff_size(b);
    case ImageType::Vtf: return pair(b.le(16, 2), b.le(18, 2));
    case ImageType::Webp: return webp_size(b);
  }
  return std::nullopt;
}

}  // namespace generic::image
