// Address normalising and the domain check.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "v1/utils/email_address.h"

namespace v1::utils {
namespace {

TEST(V1EmailAddress, Sanitize) {
  const struct {
    std::string input;
    std::optional<std::string> expected;
  } cases[] = {
      {" John.Doe @ Intranet ", "john.doe@intranet"},
      {"user+tag@lan", "user+tag@lan"},
      {"\xC3\x9CSER@LAN", "\xC3\xBCser@lan"},
      {"user@B\xC3\x9C" "CHER.lan", "user@xn--bcher-kva.lan"},
      {"a@localhost", "a@localhost"},
      {"a@corp", "a@corp"},
      {"a@printer.local", "a@printer.local"},
      {"a@host.test", "a@host.test"},
      {"a@box.private", "a@box.private"},
      {"a@host.invalid", std::nullopt},
      {"a@host", std::nullopt},
      {"a@com", std::nullopt},
      {"a@co.uk", "a@co.uk"},
      {"a@Example.COM", "a@example.com"},
      {"a@192.168.0.1", std::nullopt},
      {"a@[192.168.0.1]", std::nullopt},
      {".user@lan", std::nullopt},
      {"us..er@lan", std::nullopt},
      {"user.@lan", std::nullopt},
      {"@lan", std::nullopt},
      {"userlan", std::nullopt},
      {"user@", std::nullopt},
      {"user@a@lan", std::nullopt},
      {"user@-host.lan", std::nullopt},
      {"user@host-.lan", std::nullopt},
      {"user@host.lan.", std::nullopt},
      {"user@ho st.lan", "user@host.lan"},
      {"user@host..lan", std::nullopt},
      {"user@host_x.lan", "user@host_x.lan"},
      {"", std::nullopt},
      {"\"user\"@lan", std::nullopt},
      {"us(er@lan", std::nullopt},
      {"user\xC2\xA0@lan", std::nullopt},
      {"user@host!.lan", std::nullopt},
      {"user@\xFF.lan", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_email(c.input), c.expected) << c.input;
}

TEST(V1EmailAddress, DomainCheck) {
  const struct {
    std::string domain;
    bool valid;
  } cases[] = {
      {"co.uk", true},          {"example.org", true}, {"localdomain", true}, {"a.localdomain", true},
      {"host.invalid", false},  {"com", false},        {"", false},           {"LAN", false},
      {"x.blogspot.com", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_domain(c.domain), c.valid) << c.domain;
  for (const char* name : {"lan", "test", "home", "corp", "local", "private", "internal", "intranet", "localhost",
                           "localdomain"})
    EXPECT_TRUE(local_domain_suffix(name)) << name;
  for (const char* name : {"Lan", "lanx", "", "localhost2", "intra"}) EXPECT_FALSE(local_domain_suffix(name)) << name;
}

}  // namespace
}  // namespace v1::utils
