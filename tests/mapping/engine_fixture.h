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

// A fixture file of tests/fixtures/mapping/engine/.
std::string fixture_text(std::string_view name);

struct EngineTexts {
  std::vector<uint8_t> v016 = gzipped(fixture_text("v016.json"));
  std::vector<uint8_t> v1 = gzipped(fixture_text("v1.json"));
  std::vector<uint8_t> v1_oss = gzipped(fixture_text("v1_oss.json"));
  std::string rules = fixture_text("rules.toml");
  std::string normalisation = "version = 1\n";
  std::string catalogue;

  EngineTexts();
  std::expected<std::shared_ptr<LoadedEngine>, Error> load() const;
};

// The engine of the unchanged fixture texts; fails the test when it does not load.
std::shared_ptr<LoadedEngine> fixture_engine();

}  // namespace mapping::testing
