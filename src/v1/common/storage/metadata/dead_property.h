// Dead properties of a WebDAV resource inside its metadata entries: the
// checked insert, and the reader that walks a stored container for them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "v1/types/metadata/dead_property.h"
#include "v1/types/metadata/metadata_entries.h"
#include "v1/utils/codec/leb128.h"

namespace v1::common::storage::metadata {

using v1::types::metadata::DeadPropertyValue;
using v1::types::metadata::MetadataEntries;
using v1::types::metadata::XmlError;

// Checks one property (name, namespace, content), encodes it and inserts it.
// Returns the encoded length (body length prefix included), or the first
// failed check; a refused property leaves the container untouched.
std::expected<std::size_t, XmlError> check_dead_property(MetadataEntries& entries, std::string_view name,
                                                         const std::optional<std::string>& ns,
                                                         const DeadPropertyValue& value);

// One dead property of a stored container; every range borrows from it.
struct DeadPropertyItem {
  std::string_view name;
  std::optional<std::string_view> ns;
  v1::utils::codec::ByteCursor value;  // from the body length to the end of the body
};

// Walks a stored container's dead properties. A container that does not
// qualify (see the constructor) yields none; a malformed entry ends the walk,
// and the properties yielded before stay valid.
class DeadPropertyReader {
 public:
  // Qualifies: at least 3 bytes, version 1, flags at most 7 with 0x02 set,
  // a count that reads and is not larger than the container.
  explicit DeadPropertyReader(v1::utils::codec::ByteCursor stored);
  std::optional<DeadPropertyItem> next();

 private:
  v1::utils::codec::ByteCursor cursor_;
  uint64_t left_ = 0;
};

}  // namespace v1::common::storage::metadata
