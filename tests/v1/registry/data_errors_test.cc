// The account errors of version 1 data that cannot be read or has no
// version 0.16 counterpart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "v1/registry/canonical.h"

namespace v1::registry::json {
namespace {

TEST(DataErrors, MessagesAndClass) {
  struct Case {
    generic::registry::CanonicalError error;
    std::string message;
  };
  const std::vector<Case> cases{
      {invalid_v1_data("x/1: broken"), "invalid v1 data: x/1: broken"},
      {email_truncated_headers(0), "invalid v1 data: email 0 has truncated headers"},
      {email_truncated_headers(UINT32_MAX), "invalid v1 data: email 4294967295 has truncated headers"},
      {vcard_not_written(), "invalid v1 data: vCard could not be written"},
      {unknown_time_zone_id(599), "invalid v1 data: unknown time zone id 599"},
      {unknown_time_zone_id(UINT16_MAX), "invalid v1 data: unknown time zone id 65535"},
      {no_v016_equivalent("file system symlink"), "no v0.16 equivalent: file system symlink"},
      {no_v016_equivalent("direct calendar notification"), "no v0.16 equivalent: direct calendar notification"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.error_class(), generic::registry::CanonicalError::Class::Account) << c.message;
    EXPECT_EQ(c.error.to_string(), "account error: " + c.message);
  }
}

}  // namespace
}  // namespace v1::registry::json
