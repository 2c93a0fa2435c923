// Alert templates over the version 0.16 metric names.
#include "v016/common/enterprise/alert_content.h"

#include <gtest/gtest.h>

namespace v016::common::enterprise {
namespace {

std::string describe(const AlertContent& c) {
  std::string out;
  for (const auto& t : c.tokens) {
    if (const auto* s = std::get_if<std::string>(&t)) out += "[" + *s + "]";
    else out += "{" + std::to_string(std::get<trc::MetricType>(t).index()) + "}";
  }
  return out;
}

std::string metric(std::string_view name) { return "{" + std::to_string(trc::MetricType::try_parse(name)->index()) + "}"; }

TEST(AlertContent, Tokens) {
  EXPECT_EQ(describe(AlertContent::parse("")), "");
  EXPECT_EQ(describe(AlertContent::parse("%{queue.count}%")), metric("queue.count"));
  EXPECT_EQ(describe(AlertContent::parse("Queue: %{queue.count}% messages, %{user.count}%")),
            "[Queue: ]" + metric("queue.count") + "[ messages, ]" + metric("user.count"));
  for (std::string literal : {"%{Queue.Count}%", "%{no-such-metric}%", "100%", "%d", "%{dkim.pass", "%{dkim.pass}",
                              "%{dkim.pass}x", "%{}%", "h\xC3\xA9 %{\xC3\xA9}%"})
    EXPECT_EQ(describe(AlertContent::parse(literal)), "[" + literal + "]");
  EXPECT_EQ(describe(AlertContent::parse("%%{dkim.pass}%")), "[%]" + metric("dkim.pass"));
}

}  // namespace
}  // namespace v016::common::enterprise
