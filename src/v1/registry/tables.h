// The constant name and flag tables of the kinds and the name table of the
// properties (tables.cc, kept equal to schema/v1/kinds.toml and
// properties.toml). Names lie in one text area addressed by a per-number
// offset and length; a reserved number has length 0.
#pragma once

#include <cstdint>

namespace v1::registry::tables {

extern const char k_kind_text[];
extern const std::uint16_t k_kind_offset[];
extern const std::uint8_t k_kind_length[];
extern const std::uint16_t k_kind_flags[];
extern const std::uint16_t kKindCount;

extern const char k_property_text[];
extern const std::uint16_t k_property_offset[];
extern const std::uint8_t k_property_length[];
extern const std::uint16_t kPropertyCount;

}  // namespace v1::registry::tables
