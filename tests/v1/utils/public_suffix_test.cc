#include "v1/utils/public_suffix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PublicSuffixList, LoadsOnceAndAnswersForWellKnownSuffixes) {
  const psl_ctx_t* list = v1::utils::public_suffix_list();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, v1::utils::public_suffix_list());

  struct Case {
    const char* name;
    bool is_suffix;
    const char* registrable;  // null: none
  };
  const Case cases[] = {
      {"co.uk", true, nullptr},
      {"com", true, nullptr},
      {"www.example.co.uk", false, "example.co.uk"},
      {"mail.example.com", false, "example.com"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(psl_is_public_suffix2(list, c.name, PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0, c.is_suffix);
    const char* found = psl_registrable_domain(list, c.name);
    if (c.registrable == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(std::string(found), c.registrable);
    }
  }
}

}  // namespace
