// The canonical address form that contact and calendar index entries use.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "v1/utils/canonical_email.h"
#include "v1/utils/email_address.h"

namespace v1::utils {
namespace {

TEST(V1CanonicalEmail, AcceptsAndRewrites) {
  const struct {
    std::string input;
    std::optional<std::string> expected;
  } cases[] = {
      {"Ann.Lee@Example.ORG", "ann.lee@example.org"},
      {" ann @ example.org\t", "ann@example.org"},
      {"\xC3\x84nn@M\xC3\x9CNCHEN.lan", "\xC3\xA4nn@xn--mnchen-3ya.lan"},
      {"a@co.uk", "a@co.uk"},
      {"a@host.invalid", std::nullopt},
      {"mailto:ann@example.org", std::nullopt},
      {"Ann <ann@example.org>", std::nullopt},
      {"tel:+1-555-0100", std::nullopt},
      {"ann", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonical_email_address(c.input), c.expected) << c.input;
    // One rule for both names: what the card index stores is what the
    // calendar and contact normaliser gives.
    EXPECT_EQ(canonical_email_address(c.input), sanitize_email(c.input)) << c.input;
  }
}

}  // namespace
}  // namespace v1::utils
