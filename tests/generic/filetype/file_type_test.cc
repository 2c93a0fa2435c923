// The file-type table on hand-made contents.
#include "generic/filetype/file_type.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace generic::filetype {
namespace {

using namespace std::string_literals;

void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A compound document of 512-byte sectors: the header, one allocation
// table sector, one directory sector holding the root and `stream`.
std::string compound(std::string_view stream) {
  std::string d(512 * 3, '\0');
  d.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  d[30] = 9;
  put32(d, 48, 1);
  for (std::size_t i = 0; i < 109; ++i) put32(d, 76 + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
  for (std::size_t i = 0; i < 128; ++i) put32(d, 512 + 4 * i, i == 0 ? 0xFFFFFFFD : i == 1 ? 0xFFFFFFFE : 0xFFFFFFFF);
  auto entry = [&](std::size_t index, std::string_view name, char type) {
    const std::size_t e = 1024 + 128 * index;
    for (std::size_t i = 0; i < name.size(); ++i) d[e + 2 * i] = name[i];
    d[e + 64] = static_cast<char>(2 * (name.size() + 1));
    d[e + 66] = type;
  };
  entry(0, "Root Entry", 5);
  if (!stream.empty()) entry(1, stream, 2);
  return d;
}

std::string zip_entry(std::string_view name, std::string_view body) {
  std::string out = "PK\x03\x04"s + std::string(22, '\0');
  out += static_cast<char>(name.size());
  out += '\0';
  out += "\0\0"s;
  return out + std::string(name) + std::string(body);
}

std::string shown(std::string_view data) {
  auto t = detect_file_type(data);
  return t ? std::string(t->extension) + " " + std::string(t->mime_type) : "none";
}

TEST(FileTypes, Table) {
  std::string tar(512, '\0');
  tar.replace(257, 5, "ustar");
  std::string dicom(132, '\0');
  dicom.replace(128, 4, "DICM");
  const std::pair<std::string, std::string> cases[] = {
      {"\0asm\x01\0\0\0"s, "wasm application/wasm"},
      {"MZ\x90\0"s, "exe application/vnd.microsoft.portable-executable"},
      {"%PDF-1.7\n", "pdf application/pdf"},
      {"\x89PNG\r\n\x1A\n", "png image/png"},
      {"\xFF\xD8\xFF\xE0", "jpg image/jpeg"},
      {"II*\0\x10\0\0\0CR"s, "cr2 image/x-canon-cr2"},
      {"II*\0\x08\0\0\0"s, "tif image/tiff"},
      {"\0\0\0\x18" "ftypheic\0\0\0\0mif1heic"s, "heif image/heif"},
      {"\0\0\0\x1C" "ftypmif1\0\0\0\0mif1avifmiaf"s, "avif image/avif"},
      {"\0\0\0\x18" "ftypisom\0\0\0\0isomiso2"s, "mp4 video/mp4"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm", "webm video/webm"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x82\x88matroska", "mkv video/x-matroska"},
      {"OggS" + std::string(24, '\0') + "OpusHead", "opus audio/opus"},
      {"OggS" + std::string(24, '\0') + "\x01vorbis", "ogg audio/ogg"},
      {compound("WordDocument"), "doc application/msword"},
      {compound("Workbook"), "xls application/vnd.ms-excel"},
      {compound("PowerPoint Document"), "ppt application/vnd.ms-powerpoint"},
      {compound(""), "msi application/x-ole-storage"},
      {zip_entry("[Content_Types].xml", "<x/>") + zip_entry("word/document.xml", "<w/>"),
       "docx application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {zip_entry("[Content_Types].xml", "<x/>") + zip_entry("xl/workbook.xml", "<w/>"),
       "xlsx application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {zip_entry("mimetype", "application/vnd.oasis.opendocument.text"), "odt application/vnd.oasis.opendocument.text"},
      {zip_entry("mimetype", "application/epub+zip"), "epub application/epub+zip"},
      {zip_entry("a.txt", "hello"), "zip application/zip"},
      {tar, "tar application/x-tar"},
      {dicom, "dcm application/dicom"},
      {"!<arch>\ndebian-binary   ", "deb application/vnd.debian.binary-package"},
      {"!<arch>\nfoo.o/", "ar application/x-unix-archive"},
      {"\x28\xB5\x2F\xFD\x04", "zst application/zstd"},
      {"  <!DOCTYPE html>\n<html>", "html text/html"},
      {"<p>text</p>", "html text/html"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>", "xml text/xml"},
      {"#!/bin/sh\necho", "sh text/x-shellscript"},
      {"plain text", "none"},
      {"", "none"},
  };
  for (const auto& [data, expected] : cases) {
    EXPECT_EQ(shown(data), expected) << expected;
    for (std::size_t n = 0; n < data.size(); ++n) shown(std::string_view(data).substr(0, n));
  }
}

TEST(FileTypes, CompoundDocumentNames) {
  EXPECT_EQ(compound_document_names(compound("Workbook")), (std::vector<std::string>{"Root Entry", "Workbook"}));
  // A directory sector past the end of the data gives no names.
  std::string cut = compound("Workbook").substr(0, 1024);
  EXPECT_TRUE(compound_document_names(cut).empty());
  EXPECT_TRUE(compound_document_names("not a document").empty());
}

}  // namespace
}  // namespace generic::filetype
