// The data built into the program: the rule texts, the question catalogue
// and the gzip-compressed compiled schemas. Each is embedded at build time
// from src/mapping/data/ or generated from schema/ (tools/compiled_schema.py).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mapping {

// "v016_to_v1.toml", "normalize_016x.toml" and the catalogue ("prompts.toml").
std::string_view builtin_rule_text();
std::string_view builtin_normalisation_text();
std::string_view builtin_catalogue_text();

// "schema/v0.16.27.json.gz", "schema/v1.json.gz", "schema/v1_oss.json.gz".
std::span<const uint8_t> builtin_schema_v016();
std::span<const uint8_t> builtin_schema_v1();
std::span<const uint8_t> builtin_schema_v1_oss();

}  // namespace mapping
