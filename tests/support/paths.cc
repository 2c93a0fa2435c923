#include "support/paths.h"

#include <cstdlib>

namespace tw::testing {
namespace {

std::filesystem::path from_env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? std::filesystem::path(v) : std::filesystem::path(fallback);
}

}  // namespace

std::filesystem::path source_dir() { return from_env("TW_SOURCE_DIR", TW_SOURCE_DIR_DEFAULT); }

std::filesystem::path build_dir() { return from_env("TW_BUILD_DIR", TW_BUILD_DIR_DEFAULT); }

}  // namespace tw::testing
