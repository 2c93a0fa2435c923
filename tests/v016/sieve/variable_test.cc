// Sieve values: text and number forms, equality, ordering, the integer and
// list coercions, and Received hosts.
#include "v016/sieve/variable.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace v016::sieve {
namespace {

using List = Variable::List;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string text(const Variable& v) { return std::string(v.to_string().view()); }

TEST(SieveVariable, TextForms) {
  EXPECT_EQ(text(Variable(List{"a", "", "b"})), "a\r\n\r\nb");
  EXPECT_EQ(text(Variable(List{"", "a"})), "a");
  EXPECT_EQ(text(Variable(List{"a", List{"x"}, "b"})), "a\r\n\r\nb");
  EXPECT_EQ(text(Variable(List{})), "");
  EXPECT_EQ(text(Variable(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(text(Variable(3.0)), "3");
  EXPECT_EQ(text(Variable(1e20)), "100000000000000000000");
  EXPECT_EQ(text(Variable(1e-7)), "0.0000001");
  EXPECT_EQ(text(Variable(-0.0)), "-0");
  EXPECT_EQ(text(Variable(kNaN)), "NaN");
  EXPECT_EQ(text(Variable(-std::numeric_limits<double>::infinity())), "-inf");
}

TEST(SieveVariable, Numbers) {
  EXPECT_TRUE(Variable("  5").to_number().is_integer());
  EXPECT_EQ(Variable("  5").to_number().integer(), 0);
  EXPECT_EQ(Variable("+7").to_number().integer(), 7);
  EXPECT_EQ(Variable("-").to_number().integer(), 0);
  EXPECT_EQ(Variable("1e3").to_number().float_value(), 1000.0);
  EXPECT_TRUE(std::isnan(Variable("NaN").to_number().float_value()));
  EXPECT_TRUE(Variable("9223372036854775808").to_number().is_float());
}

TEST(SieveVariable, EqualityAndOrder) {
  EXPECT_TRUE(Variable::equals("abc", 0));
  EXPECT_TRUE(Variable::equals("1.0", 1));
  EXPECT_FALSE(Variable::equals("abc", "xyz"));
  Variable shared(List{kNaN});
  EXPECT_TRUE(Variable::equals(shared, shared));
  EXPECT_EQ(Variable::compare(1.5, "2"), std::partial_ordering::less);
  EXPECT_EQ(Variable::compare(kNaN, 1), std::partial_ordering::unordered);
  EXPECT_EQ(Variable::compare(List{1, 2}, List{1, 2, 0}), std::partial_ordering::less);
  EXPECT_EQ(Variable::compare(List{1, 3}, List{1, 2, 9}), std::partial_ordering::greater);
  EXPECT_EQ(Variable::compare("a", List{}), std::partial_ordering::less);
  EXPECT_EQ(Variable::compare(List{}, "a"), std::partial_ordering::greater);
}

TEST(SieveVariable, ToInteger) {
  const std::vector<std::pair<Variable, std::int64_t>> cases = {
      {"42", 42}, {"+42", 42}, {"-42", -42}, {"4.2", 0}, {" 42", 0}, {"", 0}, {"9223372036854775808", 0},
      {3.9, 3}, {-3.9, -3}, {kNaN, 0}, {1e300, std::numeric_limits<std::int64_t>::max()},
      {-1e300, std::numeric_limits<std::int64_t>::min()}, {Variable(List{1}), 0},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(v.to_integer(), expected) << text(v);
}

TEST(SieveVariable, ToArray) {
  EXPECT_TRUE(Variable("").to_array()->empty());
  Variable empty(List{});
  EXPECT_EQ(empty.to_array(), empty.array());
  auto one = Variable(0).to_array();
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].integer(), 0);
}

TEST(SieveVariable, FromHost) {
  generic::registry::types::IpAddr loopback{.v6 = true};
  loopback.bytes[15] = 1;
  EXPECT_FALSE(Variable::from_host(ReceivedHostname::kIp, std::string("mx.example")).has_value());
  EXPECT_EQ(text(*Variable::from_host(ReceivedHostname::kAny, loopback)), "::1");
  EXPECT_EQ(text(*Variable::from_host(ReceivedHostname::kName, std::string("mx.example"))), "mx.example");
  EXPECT_FALSE(Variable::from_host(ReceivedHostname::kName, loopback).has_value());
}

}  // namespace
}  // namespace v016::sieve
