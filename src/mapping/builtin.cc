#include "mapping/builtin.h"

#include <cstddef>

namespace mapping::data {
extern const unsigned char rule_text[];
extern const std::size_t rule_text_size;
extern const unsigned char normalisation_text[];
extern const std::size_t normalisation_text_size;
extern const unsigned char catalogue_text[];
extern const std::size_t catalogue_text_size;
extern const unsigned char schema_v016[];
extern const std::size_t schema_v016_size;
extern const unsigned char schema_v1[];
extern const std::size_t schema_v1_size;
extern const unsigned char schema_v1_oss[];
extern const std::size_t schema_v1_oss_size;
}  // namespace mapping::data

namespace mapping {
namespace {

std::string_view text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::string_view builtin_rule_text() { return text(data::rule_text, data::rule_text_size); }
std::string_view builtin_normalisation_text() { return text(data::normalisation_text, data::normalisation_text_size); }
std::string_view builtin_catalogue_text() { return text(data::catalogue_text, data::catalogue_text_size); }
std::span<const uint8_t> builtin_schema_v016() { return {data::schema_v016, data::schema_v016_size}; }
std::span<const uint8_t> builtin_schema_v1() { return {data::schema_v1, data::schema_v1_size}; }
std::span<const uint8_t> builtin_schema_v1_oss() { return {data::schema_v1_oss, data::schema_v1_oss_size}; }

}  // namespace mapping
