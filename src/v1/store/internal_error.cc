#include "v1/store/internal_error.h"

#include <cstdio>
#include <cstdlib>

namespace v1::store {

void unreachable(std::string_view detail) {
  if (detail.empty()) {
    std::fprintf(stderr, "internal error: entered unreachable code\n");
  } else {
    std::fprintf(stderr, "internal error: entered unreachable code: %.*s\n",
                 static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

}  // namespace v1::store
