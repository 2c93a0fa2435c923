// Location texts: the raising place in the source as "path:line", the path
// relative to the source tree (src/). A fixed text of the program; nothing
// parses it, it is only shown in text forms.
#pragma once

#include <string_view>

namespace generic::trc::detail {

// Drops everything up to and including the last "src/" of a compiler path.
constexpr std::string_view strip_source_root(std::string_view path) {
  const auto pos = path.rfind("src/");
  return pos == std::string_view::npos ? path : path.substr(pos + 4);
}

}  // namespace generic::trc::detail

#define TW_TRC_STR2(x) #x
#define TW_TRC_STR(x) TW_TRC_STR2(x)
// The location of the line it stands on, e.g. "v1/store/sqlite/scan.cc:42".
#define TW_TRC_LOCATION \
  (::generic::trc::detail::strip_source_root(__FILE__ ":" TW_TRC_STR(__LINE__)))
