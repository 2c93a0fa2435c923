// The milter list: enable if-blocks, resolved addresses, and milters whose
// hostname does not resolve left out with a recorded message.
#include "v016/common/config/smtp/session/milters.h"

#include <gtest/gtest.h>

namespace v016::common::config::smtp::session {
namespace {

using generic::registry::types::SocketAddr;

MilterObject milter(std::uint64_t id, std::string host, std::string enable) {
  MilterObject m{.id = id, .milter = {}};
  m.milter.hostname = std::move(host);
  m.milter.port = 11332;
  m.milter.enable.else_ = std::move(enable);
  return m;
}

TEST(Milters, UnresolvableMilterIsSkippedAndRecorded) {
  std::vector<MilterObject> objects = {milter(1, "nowhere.invalid", "true"), milter(2, "filter.local", "rcpt_domain == 'a.org'")};
  std::vector<std::string> asked;
  MilterCursor cursor(objects, [&](const std::string& address) -> Resolver::result_type {
    asked.push_back(address);
    if (address.starts_with("nowhere")) return std::unexpected(std::string("Name or service not known"));
    SocketAddr s;
    s.addr.bytes = {10, 0, 0, 7};
    s.port = 11332;
    return std::vector<SocketAddr>{s};
  });
  SettingErrors errors;
  auto first = cursor.next_milter(errors);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->hostname, "filter.local");
  EXPECT_EQ(first->addrs.size(), 1u);
  EXPECT_EQ(first->stages, std::set<std::uint16_t>{5});
  EXPECT_EQ(first->enable.property, 37);
  EXPECT_EQ(first->enable.object_id, 2u);
  EXPECT_FALSE(first->enable.default_.empty());
  EXPECT_FALSE(cursor.next_milter(errors).has_value());
  EXPECT_EQ(asked, (std::vector<std::string>{"nowhere.invalid:11332", "filter.local:11332"}));
  ASSERT_EQ(errors.entries.size(), 1u);
  EXPECT_EQ(errors.entries[0].object_id, 1u);
  EXPECT_EQ(errors.entries[0].object_kind, 63);
  EXPECT_EQ(errors.entries[0].object_message,
            "Unable to resolve milter hostname nowhere.invalid: Name or service not known");
}

TEST(Milters, EnableAdmitsOnlyTheSessionVariables) {
  std::vector<MilterObject> objects = {milter(3, "127.0.0.1", "subject == 'x'")};
  MilterCursor cursor(objects);
  SettingErrors errors;
  auto m = cursor.next_milter(errors);
  ASSERT_TRUE(m.has_value());
  ASSERT_EQ(m->addrs.size(), 1u);
  EXPECT_EQ(m->addrs[0].addr.bytes[0], 127);
  EXPECT_EQ(m->addrs[0].port, 11332);
  ASSERT_EQ(errors.entries.size(), 1u);
  EXPECT_EQ(errors.entries[0].properties[0].message,
            "Error parsing 'else' expression: Variable subject not allowed in this context");
}

}  // namespace
}  // namespace v016::common::config::smtp::session
