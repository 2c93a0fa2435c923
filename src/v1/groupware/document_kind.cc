#include "v1/groupware/document_kind.h"

#include <array>

namespace v1::groupware {
namespace {

struct DocumentKey {
  std::string_view key;
  DocumentKind kind;
};

using K = DocumentKind;

constexpr std::array kApplicationSubtypes = {
    DocumentKey{"vnd.openxmlformats-officedocument.wordprocessingml.document", K::WordProcessing},
    DocumentKey{"vnd.openxmlformats-officedocument.wordprocessingml.template", K::WordProcessing},
    DocumentKey{"vnd.ms-word.document.macroenabled.12", K::WordProcessing},
    DocumentKey{"vnd.ms-word.template.macroenabled.12", K::WordProcessing},
    DocumentKey{"vnd.openxmlformats-officedocument.spreadsheetml.sheet", K::Spreadsheet},
    DocumentKey{"vnd.openxmlformats-officedocument.spreadsheetml.template", K::Spreadsheet},
    DocumentKey{"vnd.ms-excel.sheet.macroenabled.12", K::Spreadsheet},
    DocumentKey{"vnd.ms-excel.template.macroenabled.12", K::Spreadsheet},
    DocumentKey{"vnd.openxmlformats-officedocument.presentationml.presentation", K::Presentation},
    DocumentKey{"vnd.openxmlformats-officedocument.presentationml.template", K::Presentation},
    DocumentKey{"vnd.openxmlformats-officedocument.presentationml.slideshow", K::Presentation},
    DocumentKey{"vnd.ms-powerpoint.presentation.macroenabled.12", K::Presentation},
    DocumentKey{"vnd.ms-powerpoint.slideshow.macroenabled.12", K::Presentation},
    DocumentKey{"vnd.oasis.opendocument.text", K::OpenDocumentText},
    DocumentKey{"vnd.oasis.opendocument.text-template", K::OpenDocumentText},
    DocumentKey{"vnd.oasis.opendocument.spreadsheet", K::OpenDocumentSpreadsheet},
    DocumentKey{"vnd.oasis.opendocument.spreadsheet-template", K::OpenDocumentSpreadsheet},
    DocumentKey{"vnd.oasis.opendocument.presentation", K::OpenDocumentPresentation},
    DocumentKey{"vnd.oasis.opendocument.presentation-template", K::OpenDocumentPresentation},
    DocumentKey{"epub+zip", K::Epub},
    DocumentKey{"rtf", K::Rtf},
    DocumentKey{"x-rtf", K::Rtf},
    DocumentKey{"pdf", K::Pdf},
    DocumentKey{"x-pdf", K::Pdf},
    DocumentKey{"acrobat", K::Pdf},
    DocumentKey{"vnd.pdf", K::Pdf},
};

constexpr std::array kTextSubtypes = {
    DocumentKey{"rtf", K::Rtf},
    DocumentKey{"pdf", K::Pdf},
    DocumentKey{"x-pdf", K::Pdf},
};

constexpr std::array kDocumentExtensions = {
    DocumentKey{"docx", K::WordProcessing},  DocumentKey{"docm", K::WordProcessing},
    DocumentKey{"dotx", K::WordProcessing},  DocumentKey{"dotm", K::WordProcessing},
    DocumentKey{"xlsx", K::Spreadsheet},     DocumentKey{"xlsm", K::Spreadsheet},
    DocumentKey{"xltx", K::Spreadsheet},     DocumentKey{"xltm", K::Spreadsheet},
    DocumentKey{"pptx", K::Presentation},    DocumentKey{"pptm", K::Presentation},
    DocumentKey{"potx", K::Presentation},    DocumentKey{"potm", K::Presentation},
    DocumentKey{"ppsx", K::Presentation},    DocumentKey{"ppsm", K::Presentation},
    DocumentKey{"odt", K::OpenDocumentText}, DocumentKey{"ott", K::OpenDocumentText},
    DocumentKey{"ods", K::OpenDocumentSpreadsheet}, DocumentKey{"ots", K::OpenDocumentSpreadsheet},
    DocumentKey{"odp", K::OpenDocumentPresentation}, DocumentKey{"otp", K::OpenDocumentPresentation},
    DocumentKey{"epub", K::Epub},            DocumentKey{"rtf", K::Rtf},
    DocumentKey{"pdf", K::Pdf},
};

constexpr char fold_document_byte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// Keys are lower case; the input is folded while it is compared.
template <std::size_t N>
std::optional<DocumentKind> find_document_key(const std::array<DocumentKey, N>& table, std::string_view text) {
  for (const DocumentKey& k : table) {
    if (k.key.size() != text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < text.size(); ++i) same = fold_document_byte(text[i]) == k.key[i];
    if (same) return k.kind;
  }
  return std::nullopt;
}

bool equals_ascii_folded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (fold_document_byte(text[i]) != lower[i]) return false;
  return true;
}

bool is_document_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

std::optional<DocumentKind> document_kind(std::optional<std::pair<std::string_view, std::string_view>> media_type,
                                          std::optional<std::string_view> file_name) {
  if (media_type) {
    const auto& [type, subtype] = *media_type;
    std::optional<DocumentKind> hit;
    if (equals_ascii_folded(type, "application")) {
      hit = find_document_key(kApplicationSubtypes, subtype);
    } else if (equals_ascii_folded(type, "text")) {
      hit = find_document_key(kTextSubtypes, subtype);
    }
    if (hit) return hit;
  }
  if (!file_name) return std::nullopt;
  const std::size_t dot = file_name->rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view ext = file_name->substr(dot + 1);
  while (!ext.empty() && is_document_blank(ext.back())) ext.remove_suffix(1);
  if (ext.empty()) return std::nullopt;
  return find_document_key(kDocumentExtensions, ext);
}

}  // namespace v1::groupware
