#include "generic/filetype/file_type.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace generic::filetype {
namespace {

using namespace std::string_view_literals;

using Test = bool (*)(std::string_view);

bool at(std::string_view d, std::size_t offset, std::string_view magic) {
  return offset <= d.size() && d.substr(offset).starts_with(magic);
}

std::uint8_t u8(std::string_view d, std::size_t i) { return i < d.size() ? static_cast<std::uint8_t>(d[i]) : 0; }

std::uint32_t le32(std::string_view d, std::size_t i) {
  return static_cast<std::uint32_t>(u8(d, i)) | static_cast<std::uint32_t>(u8(d, i + 1)) << 8 |
         static_cast<std::uint32_t>(u8(d, i + 2)) << 16 | static_cast<std::uint32_t>(u8(d, i + 3)) << 24;
}

std::uint16_t le16(std::string_view d, std::size_t i) {
  return static_cast<std::uint16_t>(u8(d, i) | u8(d, i + 1) << 8);
}

// ISO base media files: an "ftyp" box; its major and compatible brands.
bool has_ftyp(std::string_view d) { return d.size() >= 12 && at(d, 4, "ftyp"); }
std::string_view major_brand(std::string_view d) { return has_ftyp(d) ? d.substr(8, 4) : std::string_view(); }
bool has_brand(std::string_view d, std::string_view brand) {
  if (!has_ftyp(d)) return false;
  if (major_brand(d) == brand) return true;
  const std::uint32_t size = static_cast<std::uint32_t>(u8(d, 0)) << 24 | static_cast<std::uint32_t>(u8(d, 1)) << 16 |
                             static_cast<std::uint32_t>(u8(d, 2)) << 8 | u8(d, 3);
  for (std::size_t i = 16; i + 4 <= std::min<std::size_t>(size, d.size()); i += 4)
    if (d.substr(i, 4) == brand) return true;
  return false;
}

// ZIP files: the names of the local file entries, read one after the
// other (at most 4096 entries and the first 16 MiB).
bool zip_has_entry(std::string_view d, bool (*match)(std::string_view name)) {
  constexpr std::string_view kLocal = "PK\x03\x04"sv;
  const std::string_view scan = d.substr(0, std::min<std::size_t>(d.size(), 16u << 20));
  std::size_t pos = 0;
  for (int n = 0; n < 4096; ++n) {
    pos = scan.find(kLocal, pos);
    if (pos == std::string_view::npos || pos + 30 > scan.size()) return false;
    const std::size_t name_length = le16(scan, pos + 26);
    if (match(scan.substr(pos + 30, name_length))) return true;
    pos += 30 + name_length;
  }
  return false;
}

// The "mimetype" entry first in the archive, stored, holding `type`.
bool zip_mimetype(std::string_view d, std::string_view type) {
  return at(d, 0, "PK\x03\x04"sv) && at(d, 30, "mimetype") && at(d, 38, type);
}

bool is_zip(std::string_view d) {
  return at(d, 0, "PK") && ((u8(d, 2) == 3 && u8(d, 3) == 4) || (u8(d, 2) == 5 && u8(d, 3) == 6) ||
                            (u8(d, 2) == 7 && u8(d, 3) == 8));
}

constexpr std::string_view kCompound = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv;

bool compound_has(std::string_view d, std::initializer_list<std::string_view> names) {
  if (!at(d, 0, kCompound)) return false;
  for (const std::string& name : compound_document_names(d))
    for (std::string_view wanted : names)
      if (name == wanted) return true;
  return false;
}

bool is_ebml_of(std::string_view d, std::string_view doctype) {
  if (!at(d, 0, "\x1A\x45\xDF\xA3"sv)) return false;
  const std::string_view head = d.substr(0, std::min<std::size_t>(d.size(), 4096));
  std::size_t i = head.find("\x42\x82"sv);
  if (i == std::string_view::npos || i + 3 > head.size()) return false;
  const std::size_t length = u8(head, i + 2) & 0x7F;
  return head.substr(i + 3, length) == doctype;
}

bool is_html(std::string_view d) {
  static constexpr std::string_view kStarts[] = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE", "<A",
      "<STYLE",         "<TITLE", "<B",   "<BODY",   "<BR",     "<P",  "<!--"};
  std::size_t i = 0;
  while (i < d.size() && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n')) ++i;
  for (std::string_view s : kStarts) {
    if (d.size() - i <= s.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < s.size() && same; ++k) {
      char c = d[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == s[k];
    }
    const char next = d[i + s.size()];
    if (same && (next == ' ' || next == '>')) return true;
  }
  return false;
}

bool is_coff(std::string_view d) {
  if (d.size() < 20) return false;
  const std::uint16_t machine = le16(d, 0), sections = le16(d, 2), optional_header = le16(d, 16);
  const bool known = machine == 0x8664 || machine == 0x014C || machine == 0x0200 || machine == 0xAA64;
  return known && sections > 0 && sections <= 96 && (optional_header == 0 || optional_header == 224 ||
                                                      optional_header == 240);
}

bool is_dex_at(std::string_view d, std::size_t offset) {
  return at(d, offset, "dex\n") && u8(d, offset + 7) == 0;
}

bool is_mach(std::string_view d) {
  for (std::string_view m : {"\xFE\xED\xFA\xCE"sv, "\xFE\xED\xFA\xCF"sv, "\xCE\xFA\xED\xFE"sv, "\xCF\xFA\xED\xFE"sv})
    if (at(d, 0, m)) return true;
  // A universal binary: CA FE BA BE and a small count of architectures.
  return at(d, 0, "\xCA\xFE\xBA\xBE"sv) && d.size() >= 8 && u8(d, 4) == 0 && u8(d, 5) == 0 && u8(d, 6) == 0 &&
         u8(d, 7) > 0 && u8(d, 7) < 20;
}

bool heif_major(std::string_view brand) {
  return brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" ||
         brand == "hevx";
}

bool is_mp4(std::string_view d) {
  static constexpr std::string_view kBrands[] = {
      "avc1", "dash", "iso2", "iso3", "iso4", "iso5", "iso6", "isom", "mmp4", "mp41", "mp42", "mp4v", "mp71",
      "MSNV", "NDAS", "NDSC", "NSDH", "NDSM", "NDSP", "NDSS", "NDXC", "NDXH", "NDXM", "NDXP", "NDXS", "F4V ",
      "F4P "};
  const std::string_view brand = major_brand(d);
  return std::find(std::begin(kBrands), std::end(kBrands), brand) != std::end(kBrands);
}

struct Row {
  FileType type;
  Test test;
};

// The table, in the order the types are tried.
const Row kRows[] = {
    {{"wasm", "application/wasm"}, [](std::string_view d) { return at(d, 0, "\0asm\x01\0\0\0"sv); }},
    {{"elf", "application/x-executable"}, [](std::string_view d) { return d.size() > 52 && at(d, 0, "\x7F" "ELF"); }},
    {{"exe", "application/vnd.microsoft.portable-executable"}, [](std::string_view d) { return at(d, 0, "MZ"); }},
    {{"dll", "application/vnd.microsoft.portable-executable"}, [](std::string_view d) { return at(d, 0, "MZ"); }},
    {{"class", "application/java"},
     [](std::string_view d) { return at(d, 0, "\xCA\xFE\xBA\xBE"sv) && d.size() >= 8 && (u8(d, 6) << 8 | u8(d, 7)) >= 45; }},
    {{"bc", "application/x-llvm"},
     [](std::string_view d) { return at(d, 0, "BC\xC0\xDE"sv) || at(d, 0, "\xDE\xC0\x17\x0B"sv); }},
    {{"mach", "application/x-mach-binary"}, is_mach},
    {{"dex", "application/vnd.android.dex"}, [](std::string_view d) { return is_dex_at(d, 0); }},
    {{"dey", "application/vnd.android.dey"},
     [](std::string_view d) { return at(d, 0, "dey\n") && u8(d, 7) == 0 && is_dex_at(d, 40); }},
    {{"der", "application/x-x509-ca-cert"}, [](std::string_view d) { return at(d, 0, "\x30\x82"sv); }},
    {{"obj", "application/x-executable"}, is_coff},
    {{"pem", "application/x-x509-ca-cert"}, [](std::string_view d) { return at(d, 0, "-----BEGIN "); }},
    {{"qcow2", "application/x-qemu-disk"}, [](std::string_view d) { return at(d, 0, "QFI\xFB"sv); }},
    {{"epub", "application/epub+zip"}, [](std::string_view d) { return zip_mimetype(d, "application/epub+zip"); }},
    {{"mobi", "application/x-mobipocket-ebook"}, [](std::string_view d) { return at(d, 60, "BOOKMOBI"); }},
    {{"jpg", "image/jpeg"}, [](std::string_view d) { return at(d, 0, "\xFF\xD8\xFF"sv); }},
    {{"jp2", "image/jp2"}, [](std::string_view d) { return at(d, 0, "\0\0\0\x0CjP  \r\n\x87\n"sv); }},
    {{"png", "image/png"}, [](std::string_view d) { return at(d, 0, "\x89PNG"sv); }},
    {{"gif", "image/gif"}, [](std::string_view d) { return at(d, 0, "GIF"); }},
    {{"webp", "image/webp"}, [](std::string_view d) { return at(d, 0, "RIFF") && at(d, 8, "WEBP"); }},
    {{"cr2", "image/x-canon-cr2"},
     [](std::string_view d) { return (at(d, 0, "II*\0"sv) || at(d, 0, "MM\0*"sv)) && at(d, 8, "CR"); }},
    {{"tif", "image/tiff"}, [](std::string_view d) { return at(d, 0, "II*\0"sv) || at(d, 0, "MM\0*"sv); }},
    {{"bmp", "image/bmp"}, [](std::string_view d) { return at(d, 0, "BM"); }},
    {{"jxr", "image/vnd.ms-photo"}, [](std::string_view d) { return at(d, 0, "II\xBC"sv); }},
    {{"psd", "image/vnd.adobe.photoshop"}, [](std::string_view d) { return at(d, 0, "8BPS"); }},
    {{"ico", "image/vnd.microsoft.icon"}, [](std::string_view d) { return at(d, 0, "\0\0\x01\0"sv); }},
    {{"heif", "image/heif"},
     [](std::string_view d) {
       const std::string_view brand = major_brand(d);
       return heif_major(brand) || ((brand == "mif1" || brand == "msf1") && !has_brand(d, "avif") && !has_brand(d, "avis"));
     }},
    {{"avif", "image/avif"}, [](std::string_view d) { return has_brand(d, "avif") || has_brand(d, "avis"); }},
    {{"jxl", "image/jxl"},
     [](std::string_view d) { return at(d, 0, "\xFF\x0A"sv) || at(d, 0, "\0\0\0\x0CJXL \r\n\x87\n"sv); }},
    {{"ora", "image/openraster"}, [](std::string_view d) { return zip_mimetype(d, "image/openraster"); }},
    {{"djvu", "image/vnd.djvu"},
     [](std::string_view d) {
       return at(d, 0, "AT&TFORM") && (at(d, 12, "DJVM") || at(d, 12, "DJVU") || at(d, 12, "DJVI") || at(d, 12, "THUM"));
     }},
    {{"dwg", "image/vnd.dwg"}, [](std::string_view d) { return at(d, 0, "AC10"); }},
    {{"mp4", "video/mp4"}, is_mp4},
    {{"m4v", "video/x-m4v"}, [](std::string_view d) { return major_brand(d).starts_with("M4V"); }},
    {{"mkv", "video/x-matroska"}, [](std::string_view d) { return is_ebml_of(d, "matroska"); }},
    {{"webm", "video/webm"}, [](std::string_view d) { return is_ebml_of(d, "webm"); }},
    {{"mov", "video/quicktime"},
     [](std::string_view d) {
       return major_brand(d) == "qt  " || at(d, 4, "moov") || at(d, 4, "mdat") || at(d, 4, "wide") ||
              (at(d, 4, "free") && d.size() >= 12 && (at(d, 8, "\0\0") || at(d, 12, "mdat") || at(d, 12, "wide")));
     }},
    {{"avi", "video/x-msvideo"}, [](std::string_view d) { return at(d, 0, "RIFF") && at(d, 8, "AVI "); }},
    {{"wmv", "video/x-ms-wmv"}, [](std::string_view d) { return at(d, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9"sv); }},
    {{"mpg", "video/mpeg"},
     [](std::string_view d) { return at(d, 0, "\0\0\x01"sv) && u8(d, 3) >= 0xB0 && u8(d, 3) <= 0xBF; }},
    {{"flv", "video/x-flv"}, [](std::string_view d) { return at(d, 0, "FLV\x01"sv); }},
    {{"midi", "audio/midi"}, [](std::string_view d) { return at(d, 0, "MThd"); }},
    {{"mp3", "audio/mpeg"},
     [](std::string_view d) {
       return at(d, 0, "ID3") || (u8(d, 0) == 0xFF && (u8(d, 1) == 0xFB || u8(d, 1) == 0xF3 || u8(d, 1) == 0xF2));
     }},
    {{"m4a", "audio/m4a"}, [](std::string_view d) { return at(d, 4, "ftypM4A") || at(d, 0, "M4A "); }},
    {{"opus", "audio/opus"}, [](std::string_view d) { return at(d, 0, "OggS") && at(d, 28, "OpusHead"); }},
    {{"ogg", "audio/ogg"}, [](std::string_view d) { return at(d, 0, "OggS"); }},
    {{"flac", "audio/x-flac"}, [](std::string_view d) { return at(d, 0, "fLaC"); }},
    {{"wav", "audio/x-wav"}, [](std::string_view d) { return at(d, 0, "RIFF") && at(d, 8, "WAVE"); }},
    {{"amr", "audio/amr"}, [](std::string_view d) { return at(d, 0, "#!AMR\n"); }},
    {{"aac", "audio/aac"}, [](std::string_view d) { return u8(d, 0) == 0xFF && (u8(d, 1) == 0xF1 || u8(d, 1) == 0xF9); }},
    {{"aiff", "audio/x-aiff"}, [](std::string_view d) { return at(d, 0, "FORM") && at(d, 8, "AIFF"); }},
    {{"dsf", "audio/x-dsf"}, [](std::string_view d) { return at(d, 0, "DSD "); }},
    {{"ape", "audio/x-ape"}, [](std::string_view d) { return at(d, 0, "MAC "); }},
    {{"woff", "application/font-woff"}, [](std::string_view d) { return at(d, 0, "wOFF"); }},
    {{"woff2", "application/font-woff"}, [](std::string_view d) { return at(d, 0, "wOF2"); }},
    {{"ttf", "application/font-sfnt"}, [](std::string_view d) { return at(d, 0, "\0\x01\0\0\0"sv); }},
    {{"otf", "application/font-sfnt"}, [](std::string_view d) { return at(d, 0, "OTTO\0"sv); }},
    {{"doc", "application/msword"}, [](std::string_view d) { return compound_has(d, {"WordDocument"}); }},
    {{"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
     [](std::string_view d) { return is_zip(d) && zip_has_entry(d, [](std::string_view n) { return n.starts_with("word/"); }); }},
    {{"xls", "application/vnd.ms-excel"}, [](std::string_view d) { return compound_has(d, {"Workbook", "Book"}); }},
    {{"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
     [](std::string_view d) { return is_zip(d) && zip_has_entry(d, [](std::string_view n) { return n.starts_with("xl/"); }); }},
    {{"ppt", "application/vnd.ms-powerpoint"},
     [](std::string_view d) { return compound_has(d, {"PowerPoint Document"}); }},
    {{"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
     [](std::string_view d) { return is_zip(d) && zip_has_entry(d, [](std::string_view n) { return n.starts_with("ppt/"); }); }},
    {{"odt", "application/vnd.oasis.opendocument.text"},
     [](std::string_view d) { return zip_mimetype(d, "application/vnd.oasis.opendocument.text"); }},
    {{"ods", "application/vnd.oasis.opendocument.spreadsheet"},
     [](std::string_view d) { return zip_mimetype(d, "application/vnd.oasis.opendocument.spreadsheet"); }},
    {{"odp", "application/vnd.oasis.opendocument.presentation"},
     [](std::string_view d) { return zip_mimetype(d, "application/vnd.oasis.opendocument.presentation"); }},
    {{"epub", "application/epub+zip"}, [](std::string_view d) { return zip_mimetype(d, "application/epub+zip"); }},
    {{"zip", "application/zip"}, is_zip},
    {{"tar", "application/x-tar"}, [](std::string_view d) { return at(d, 257, "ustar"); }},
    {{"par2", "application/x-par2"}, [](std::string_view d) { return at(d, 0, "PAR2\0PKT"sv); }},
    {{"rar", "application/vnd.rar"},
     [](std::string_view d) { return at(d, 0, "Rar!\x1A\x07\x00"sv) || at(d, 0, "Rar!\x1A\x07\x01\x00"sv); }},
    {{"gz", "application/gzip"}, [](std::string_view d) { return at(d, 0, "\x1F\x8B\x08"sv); }},
    {{"bz2", "application/x-bzip2"}, [](std::string_view d) { return at(d, 0, "BZh"); }},
    {{"bz3", "application/vnd.bzip3"}, [](std::string_view d) { return at(d, 0, "BZ3v1"); }},
    {{"7z", "application/x-7z-compressed"}, [](std::string_view d) { return at(d, 0, "7z\xBC\xAF\x27\x1C"sv); }},
    {{"xz", "application/x-xz"}, [](std::string_view d) { return at(d, 0, "\xFD" "7zXZ\0"sv); }},
    {{"pdf", "application/pdf"}, [](std::string_view d) { return at(d, 0, "%PDF"); }},
    {{"swf", "application/x-shockwave-flash"},
     [](std::string_view d) { return (at(d, 0, "CWS") || at(d, 0, "FWS") || at(d, 0, "ZWS")); }},
    {{"rtf", "application/rtf"}, [](std::string_view d) { return at(d, 0, "{\\rtf"); }},
    {{"eot", "application/octet-stream"},
     [](std::string_view d) {
       return at(d, 34, "LP") && ((at(d, 8, "\x02\x00\x01"sv)) || at(d, 8, "\x01\x00\x00"sv) || at(d, 8, "\x02\x00\x02"sv));
     }},
    {{"ps", "application/postscript"}, [](std::string_view d) { return at(d, 0, "%!"); }},
    {{"sqlite", "application/vnd.sqlite3"}, [](std::string_view d) { return at(d, 0, "SQLite format 3\0"sv); }},
    {{"nes", "application/x-nintendo-nes-rom"}, [](std::string_view d) { return at(d, 0, "NES\x1A"sv); }},
    {{"crx", "application/x-google-chrome-extension"}, [](std::string_view d) { return at(d, 0, "Cr24"); }},
    {{"cab", "application/vnd.ms-cab-compressed"}, [](std::string_view d) { return at(d, 0, "MSCF") || at(d, 0, "ISc("); }},
    {{"deb", "application/vnd.debian.binary-package"}, [](std::string_view d) { return at(d, 0, "!<arch>\ndebian-binary"); }},
    {{"ar", "application/x-unix-archive"}, [](std::string_view d) { return at(d, 0, "!<arch>"); }},
    {{"Z", "application/x-compress"}, [](std::string_view d) { return at(d, 0, "\x1F\xA0"sv) || at(d, 0, "\x1F\x9D"sv); }},
    {{"lz", "application/x-lzip"}, [](std::string_view d) { return at(d, 0, "LZIP"); }},
    {{"rpm", "application/x-rpm"}, [](std::string_view d) { return d.size() > 96 && at(d, 0, "\xED\xAB\xEE\xDB"sv); }},
    {{"dcm", "application/dicom"}, [](std::string_view d) { return at(d, 128, "DICM"); }},
    {{"zst", "application/zstd"},
     [](std::string_view d) {
       return at(d, 0, "\x28\xB5\x2F\xFD"sv) || ((u8(d, 0) & 0xF0) == 0x50 && at(d, 1, "\x2A\x4D\x18"sv));
     }},
    {{"lz4", "application/x-lz4"}, [](std::string_view d) { return at(d, 0, "\x04\x22\x4D\x18"sv); }},
    {{"msi", "application/x-ole-storage"}, [](std::string_view d) { return at(d, 0, kCompound); }},
    {{"cpio", "application/x-cpio"},
     [](std::string_view d) {
       return at(d, 0, "070707") || at(d, 0, "070701") || at(d, 0, "070702") || at(d, 0, "\xC7\x71"sv) ||
              at(d, 0, "\x71\xC7"sv);
     }},
    {{"html", "text/html"}, is_html},
    {{"xml", "text/xml"},
     [](std::string_view d) {
       if (d.starts_with("\xEF\xBB\xBF"sv)) d.remove_prefix(3);
       while (!d.empty() && (d[0] == ' ' || d[0] == '\t' || d[0] == '\r' || d[0] == '\n')) d.remove_prefix(1);
       return d.starts_with("<?xml");
     }},
    {{"sh", "text/x-shellscript"}, [](std::string_view d) { return at(d, 0, "#!"); }},
};

static_assert(std::size(kRows) == 98);

}  // namespace

std::optional<FileType> detect_file_type(std::string_view data) {
  for (const Row& row : kRows)
    if (row.test(data)) return row.type;
  return std::nullopt;
}

std::vector<std::string> compound_document_names(std::string_view d) {
  std::vector<std::string> names;
  if (!at(d, 0, kCompound) || d.size() < 512) return names;
  const std::uint16_t shift = le16(d, 30);
  if (shift != 9 && shift != 12) return names;
  const std::size_t sector_size = std::size_t{1} << shift;
  auto sector_offset = [&](std::uint32_t sector) { return (std::size_t{sector} + 1) * sector_size; };
  // The next sector of a chain, read from the allocation table whose sectors
  // the header lists (its first 109 entries).
  auto next_sector = [&](std::uint32_t sector) -> std::optional<std::uint32_t> {
    const std::size_t per_sector = sector_size / 4;
    const std::size_t table_index = sector / per_sector;
    if (table_index >= 109) return std::nullopt;
    const std::uint32_t table_sector = le32(d, 76 + 4 * table_index);
    const std::size_t entry = sector_offset(table_sector) + 4 * (sector % per_sector);
    if (table_sector >= 0xFFFFFFFA || entry + 4 > d.size()) return std::nullopt;
    return le32(d, entry);
  };
  std::uint32_t sector = le32(d, 48);
  for (int visited = 0; sector < 0xFFFFFFFA && visited < 4096; ++visited) {
    const std::size_t start = sector_offset(sector);
    if (start + sector_size > d.size()) break;
    for (std::size_t e = start; e + 128 <= start + sector_size; e += 128) {
      const std::size_t length = le16(d, e + 64);
      if (length < 2 || length > 64 || u8(d, e + 66) == 0) continue;  // unused entry
      std::string name;
      for (std::size_t i = 0; i + 2 < length; i += 2) {
        const std::uint16_t c = le16(d, e + i);
        name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      }
      names.push_back(std::move(name));
    }
    const auto next = next_sector(sector);
    if (!next) break;
    sector = *next;
  }
  return names;
}

}  // namespace generic::filetype
