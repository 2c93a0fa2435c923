#include "v016/nlp/language.h"

#include <gtest/gtest.h>

namespace v016::nlp {
namespace {

TEST(V016Language, SameValuesAsVersion1) {
  EXPECT_EQ(Language::from_language_tag("de-DE"), Language::German);
  EXPECT_EQ(static_cast<int>(Language::None), 70);
}

}  // namespace
}  // namespace v016::nlp
