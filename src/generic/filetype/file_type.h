// The file-type table: file types recognised by the magic numbers at the
// start of their content (a few by what a ZIP or compound-document
// container holds), tried in a fixed order, the first match winning.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace generic::filetype {

struct FileType {
  std::string_view extension;  // "pdf"
  std::string_view mime_type;  // "application/pdf"
};

// The first type of the table whose test `data` passes; nothing when none
// does.
std::optional<FileType> detect_file_type(std::string_view data);

// The names of the entries (storages and streams) of a compound document
// (Microsoft's structured storage), in directory order; empty when `data`
// is not one or its directory cannot be read. Names are ASCII, other
// characters read as "?".
std::vector<std::string> compound_document_names(std::string_view data);

}  // namespace generic::filetype
