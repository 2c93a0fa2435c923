// Whether a file is an office or publishing document of a known format,
// from its media type (type and subtype, without parameters) or, failing
// that, from the extension of its name. Pure: no state, no allocation.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace v1::groupware {

enum class DocumentKind : uint8_t {
  WordProcessing,
  Spreadsheet,
  Presentation,
  OpenDocumentText,
  OpenDocumentSpreadsheet,
  OpenDocumentPresentation,
  Epub,
  Rtf,
  Pdf,
};

// Keys compare exactly in length with ASCII case folded. The extension is
// what follows the last "." of the name, trailing ASCII white space (not
// vertical tab) removed; a media type that gives no kind falls back to it.
std::optional<DocumentKind> document_kind(std::optional<std::pair<std::string_view, std::string_view>> media_type,
                                          std::optional<std::string_view> file_name);

}  // namespace v1::groupware
