// Lenient readers of encoded dead-property values (layout in xml_check.h):
// they refuse only bytes that do not follow the layout, never XML rules.
// Every text of a result borrows from the input, which must outlive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "v1/types/metadata/dead_property.h"
#include "v1/utils/codec/leb128.h"

namespace v1::types::metadata {

using v1::utils::codec::ByteCursor;

std::optional<DeadPropertyView> decode_dead_property(ByteCursor value);
std::optional<std::vector<XmlAttributeView>> read_attributes(ByteCursor& cursor);
std::optional<std::vector<XmlNodeView>> read_children(ByteCursor& cursor, unsigned depth);

// A namespace field: nothing read on malformed bytes; an absent inner value
// for "no namespace".
std::optional<std::optional<std::string_view>> read_namespace(ByteCursor& cursor);

// The text of a property: its direct text children joined (borrowed when it
// is the only child and there are no attributes); nothing when malformed.
std::optional<std::variant<std::string_view, std::string>> dead_property_text(ByteCursor value);

}  // namespace v1::types::metadata
