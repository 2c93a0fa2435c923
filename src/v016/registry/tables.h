// The constant name, flag and revision tables of the kinds and properties,
// generated from schema/v016/kinds.toml and properties.toml.
#pragma once

#include <cstdint>

namespace v016::registry::tables {

extern const char k_kind_text[];
extern const std::uint16_t k_kind_offset[];
extern const std::uint8_t k_kind_length[];
extern const std::uint8_t k_kind_flags[];
extern const std::uint8_t k_kind_revision[];
extern const std::uint16_t k_kind_by_length[];
extern const std::uint16_t kKindCount;
extern const std::uint16_t kKindNamedCount;

extern const char k_property_text[];
extern const std::uint16_t k_property_offset[];
extern const std::uint8_t k_property_length[];
extern const std::uint16_t kPropertyCount;

}  // namespace v016::registry::tables
