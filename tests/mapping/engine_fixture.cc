#include "mapping/engine_fixture.h"

#include <fstream>
#include <sstream>

#include <zlib.h>

#include <gtest/gtest.h>

#include "mapping/builtin.h"
#include "support/paths.h"

namespace mapping::testing {
namespace {

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<uint8_t> gzipped(std::string_view text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> out(deflateBound(&z, text.size()) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string fixture_text(std::string_view name, std::string_view folder) {
  const auto path = tw::testing::source_dir() / "tests/fixtures/mapping" / folder / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

EngineTexts::EngineTexts(std::string_view folder)
    : v016(gzipped(fixture_text("v016.json", folder))),
      v1(gzipped(fixture_text("v1.json", folder))),
      v1_oss(gzipped(fixture_text("v1_oss.json", folder))),
      rules(fixture_text("rules.toml", folder)),
      catalogue(builtin_catalogue_text()) {}

std::expected<std::shared_ptr<LoadedEngine>, Error> EngineTexts::load() const {
  return load_engine(v016, v1, v1_oss, bytes_of(rules), bytes_of(normalisation), bytes_of(catalogue));
}

std::shared_ptr<LoadedEngine> fixture_engine(std::string_view folder) {
  auto engine = EngineTexts(folder).load();
  EXPECT_TRUE(engine) << engine.error().to_string();
  return engine ? *engine : nullptr;
}

}  // namespace mapping::testing
