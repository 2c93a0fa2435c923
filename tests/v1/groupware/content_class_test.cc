// The document kind classifier and the file content class built on it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "v1/groupware/document_kind.h"
#include "v1/groupware/file_content_class.h"

namespace v1::groupware {
namespace {

using MediaType = std::optional<std::pair<std::string_view, std::string_view>>;

TEST(V1DocumentKind, MediaTypesThenNames) {
  using K = DocumentKind;
  struct Case {
    MediaType media;
    std::optional<std::string_view> name;
    std::optional<DocumentKind> expected;
  } cases[] = {
      {std::pair("APPLICATION", "PDF"), std::nullopt, K::Pdf},
      {std::pair("Application", "VND.OASIS.OPENDOCUMENT.TEXT"), std::nullopt, K::OpenDocumentText},
      {std::pair("application", "octet-stream"), "Report.PDF", K::Pdf},
      {std::pair("image", "pdf"), "x.docx", K::WordProcessing},
      {std::pair("image", "pdf"), std::nullopt, std::nullopt},
      {std::pair("text", "plain"), "a.rtf", K::Rtf},
      {std::pair("text", "x-rtf"), std::nullopt, std::nullopt},
      {std::pair("application", "x-rtf"), std::nullopt, K::Rtf},
      {std::pair("application", "vnd.ms-powerpoint.slideshow.macroenabled.12"), std::nullopt, K::Presentation},
      {std::pair("application", "pdf "), std::nullopt, std::nullopt},
      {std::nullopt, "archive.tar.epub", K::Epub},
      {std::nullopt, "x.pdf \t", K::Pdf},
      {std::nullopt, "x. pdf", std::nullopt},
      {std::nullopt, "pdf", std::nullopt},
      {std::nullopt, "x.", std::nullopt},
      {std::nullopt, ".", std::nullopt},
      {std::nullopt, ".pdf", K::Pdf},
      {std::nullopt, "x.pdfx", std::nullopt},
      {std::nullopt, "x.potm", K::Presentation},
      {std::nullopt, "x.doc", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(document_kind(c.media, c.name), c.expected)
        << (c.media ? std::string(c.media->first) + "/" + std::string(c.media->second) : "-") << " "
        << c.name.value_or("-");
  }
}

TEST(V1FileContentClass, FromMediaTypeOrName) {
  struct Case {
    std::string_view name;
    std::optional<std::string_view> media;
    uint8_t expected;
  } cases[] = {
      {"notes.TXT", std::nullopt, 3},
      {"page.Htm", std::nullopt, 2},
      {"archive.tar.gz", std::nullopt, 0},
      {"README", std::nullopt, 0},
      {"name.", std::nullopt, 0},
      {"x.markdown", std::nullopt, 3},
      {"x.abcdefghi", std::nullopt, 0},
      {"x.odt", std::nullopt, 1},
      {"x", "text/html; charset=utf-8", 2},
      {"x", " TEXT/HTML", 2},
      {"x", "text/calendar", 3},
      {"x", "text/rtf", 1},
      {"x", "application/json", 3},
      {"x", "application/ld+json", 3},
      {"x", "Application/XML", 3},
      {"x", "application/xhtml+xml", 2},
      {"x", "application/pdf", 1},
      {"x.txt", "application/zip", 0},
      {"x.txt", "image/png", 0},
      {"main.rs", "application/octet-stream", 3},
      {"photo.jpg", "application/octet-stream", 0},
      {"notes.txt", "textplain", 3},
      {"notes.txt", "text/", 3},
      {"a.pdf", "bogus", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileContentClass::detect(c.name, c.media).value, c.expected) << c.name << " " << c.media.value_or("-");
  }
}

}  // namespace
}  // namespace v1::groupware
