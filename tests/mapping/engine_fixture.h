// The small engine the mapping tests load: the fixture schemas of
// tests/fixtures/mapping/engine/ (JSON, gzipped here), its rule text, an empty
// normalisation text and the built-in question catalogue.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/loaded_engine.h"

namespace mapping::testing {

// `text` as one gzip member.
std::vector<uint8_t> gzipped(std::string_view text);

// A fixture file of tests/fixtures/mapping/<folder>/ ("engine" by default).
std::string fixture_text(std::string_view name, std::string_view folder = "engine");

struct EngineTexts {
  std::vector<uint8_t> v016;
  std::vector<uint8_t> v1;
  std::vector<uint8_t> v1_oss;
  std::string rules;
  std::string normalisation = "version = 1\n";
  std::string catalogue;

  // The texts of a fixture folder (schemas, rules.toml) and the built-in catalogue.
  explicit EngineTexts(std::string_view folder = "engine");
  std::expected<std::shared_ptr<LoadedEngine>, Error> load() const;
};

// The engine of the unchanged fixture texts; fails the test when it does not load.
std::shared_ptr<LoadedEngine> fixture_engine(std::string_view folder = "engine");

}  // namespace mapping::testing
