// Where the tests find the source tree (fixtures, schema data) and the build
// tree (the executable, generated files). The environment variables
// TW_SOURCE_DIR and TW_BUILD_DIR override the paths the build compiled in.
#pragma once

#include <filesystem>

namespace tw::testing {

std::filesystem::path source_dir();
std::filesystem::path build_dir();

}  // namespace tw::testing
