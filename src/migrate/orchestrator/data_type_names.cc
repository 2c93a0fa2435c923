#include "migrate/orchestrator/data_type_names.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "generic/email/jmap_names.h"

namespace migrate::orchestrator {

namespace {

using generic::email::kDataTypeNames;

}  // namespace

std::vector<std::string> data_type_names(uint64_t set, UnknownTypeBits unknown) {
  std::vector<std::string> out;
  for (unsigned bit = 0; bit < 64; ++bit) {
    if ((set >> bit & 1) == 0) continue;
    if (bit < kDataTypeNames.size()) {
      out.emplace_back(kDataTypeNames[bit]);
    } else if (unknown == UnknownTypeBits::EmptyName) {
      out.emplace_back();
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace migrate::orchestrator
