// The shapes in which script functions apply to their first argument.
#pragma once

#include <string_view>

#include "v016/sieve/variable.h"

namespace v016::common::scripts::functions {

// Per-element mapping (and test): a String directly, an Array element by
// element (other elements through their text form), a number through its
// text form.
template <class F>
sieve::Variable map_text(const sieve::Variable& v, F f) {
  if (v.is_string()) return f(std::string_view(*v.string()));
  if (v.is_array()) {
    sieve::Variable::List out;
    out.reserve(v.array()->size());
    for (const auto& e : *v.array()) out.push_back(f(e.to_string().view()));
    return out;
  }
  return f(v.to_string().view());
}

}  // namespace v016::common::scripts::functions
