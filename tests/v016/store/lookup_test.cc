// Diagnostic form of the arguments of a lookup query.
#include "v016/store/lookup.h"

#include <gtest/gtest.h>

#include <limits>

#include "generic/trc/diag.h"

namespace v016::store {
namespace {

std::string form(const LookupValue& value) {
  generic::trc::DiagWriter w;
  diag(w, value);
  return w.take();
}

TEST(LookupValueDiagForm, EveryVariant) {
  const std::pair<LookupValue, std::string_view> cases[] = {
      {int64_t{-7}, "Integer(-7)"},
      {std::numeric_limits<int64_t>::min(), "Integer(-9223372036854775808)"},
      {false, "Bool(false)"},
      {true, "Bool(true)"},
      {0.5, "Float(0.5)"},
      {3.0, "Float(3.0)"},
      {0.00001, "Float(1e-5)"},
      {1e16, "Float(1e16)"},
      {std::string("abc"), R"(Text("abc"))"},
      {std::string("say \"hi\"\n"), R"(Text("say \"hi\"\n"))"},
      {Bytes{1, 2, 255}, "Blob([1, 2, 255])"},
      {Bytes{}, "Blob([])"},
      {std::monostate{}, "Null"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(form(value), text);
}

}  // namespace
}  // namespace v016::store
