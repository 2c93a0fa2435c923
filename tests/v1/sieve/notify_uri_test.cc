#include "v1/sieve/notify_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace v1::sieve {
namespace {

TEST(NotifyUri, SchemesAndMailtoScan) {
  struct Case {
    std::string uri;
    bool accepted;
  };
  const Case cases[] = {
      // Schemes taken without a look at the rest, exact case only.
      {"tel:+1", true},
      {"xmpp:a", true},
      {"http:%zz", true},
      {"https://x", true},
      {"TEL:1", false},
      {"sms:1", false},
      {"tel:", false},
      {"tel", false},
      {"", false},
      // mailto in any case; one address with local part, "@" and domain.
      {"MailTo:a@b.c", true},
      {"mailto:a@b", true},
      {"mailto:ab", false},
      {"mailto:@b", false},
      {"mailto:%40b", true},
      {"mailto:a@b@c", false},
      {"mailto:a%40b@c", false},
      // Address lists.
      {"mailto:a@b,", true},
      {"mailto:a@b,c@d", true},
      {"mailto:,a@b", false},
      {"mailto:a@b,,c@d", false},
      {"mailto:a@b%2cc@d", true},
      {"mailto:a%2c@b", false},
      // Blanks: raw ones dropped, escaped ones kept.
      {"mailto:a @ b", true},
      {"mailto:a%20b@c", true},
      {"mailto:a=b@c", false},
      // Fields.
      {"mailto:?subject=x", false},
      {"mailto:?to=a@b", true},
      {"mailto:?TO=a@b&subject=x", true},
      {"mailto:?subject=x&Cc=a@b", true},
      {"mailto:?bcc=a@b", true},
      {"mailto:?to=ab", false},
      {"mailto:?to=&subject=x", false},
      {"mailto:a@b&subject=x", true},
      {"mailto:a@b?", true},
      {"mailto:a@b?subject", true},
      {"mailto:a@b?=x", false},
      {"mailto:a@b?sub&x=y", false},
      {"mailto:a@b?sub,x=y", false},
      {"mailto:a@b?sub x=y", false},
      {"mailto:a@b?sub?x=y", false},
      {"mailto:a@b?sub.j=y", false},
      {"mailto:a@b?subject=a,b=c?d@e%20f", true},
      {"mailto:a@b?body=x&subject=", true},
      // Escapes.
      {"mailto:a%FF@b", false},
      {"mailto:a@b?subject=%FF", false},
      {"mailto:a@b?subject=%C3%A9", true},
      {"mailto:a@b%4", false},
      {"mailto:a@b%", false},
      {"mailto:a@b%g0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(validate_notify_uri(c.uri), c.accepted) << c.uri;
}

}  // namespace
}  // namespace v1::sieve
