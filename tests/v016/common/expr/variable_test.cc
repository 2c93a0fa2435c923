// The value type: text forms, conversions, truth value and ordering.
#include "v016/common/expr/variable.h"

#include <limits>

#include <gtest/gtest.h>

namespace v016::common::expr {
namespace {

using Arr = Variable::Array;

TEST(Variable, TextForms) {
  EXPECT_EQ(Variable(Arr{1, 2}).as_text().view(), "1\r\n2");
  EXPECT_EQ(Variable(Arr{}).as_text().view(), "");
  EXPECT_EQ(Variable(Arr{"a", "", "b"}).as_text().view(), "a\r\n\r\nb");
  EXPECT_EQ(Variable(Arr{"", "b"}).as_text().view(), "b");
  EXPECT_EQ(Variable(Arr{"a", Arr{"x"}, "b"}).as_text().view(), "a\r\n\r\nb");
  EXPECT_EQ(Variable(0.5).as_text().view(), "0.5");
  EXPECT_EQ(Variable(std::numeric_limits<double>::infinity()).as_text().view(), "inf");
  EXPECT_EQ(Variable(-std::numeric_limits<double>::infinity()).as_text().view(), "-inf");
  EXPECT_EQ(Variable(std::numeric_limits<double>::quiet_NaN()).as_text().view(), "NaN");
  EXPECT_EQ(Variable(NamedConstant{4}).as_text().view(), "require");
  EXPECT_EQ(Variable(std::int64_t{-12}).as_text().view(), "-12");
  EXPECT_EQ(Variable(Arr{1, 2}).to_text(), "1\r\n2");
}

TEST(Variable, Conversions) {
  using N = std::variant<std::int64_t, double>;
  EXPECT_EQ(Variable("12").to_number(), N(std::int64_t{12}));
  EXPECT_EQ(Variable("1.5").to_number(), N(1.5));
  EXPECT_EQ(Variable("abc").to_number(), N(std::int64_t{0}));
  EXPECT_EQ(Variable("-").to_number(), N(std::int64_t{0}));
  EXPECT_EQ(Variable(Arr{}).to_number(), N(std::int64_t{1}));
  EXPECT_EQ(Variable(1e300).to_integer(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Variable("+7").to_integer(), 7);
  EXPECT_EQ(Variable("").to_integer(), std::nullopt);
  EXPECT_EQ(Variable(std::int64_t{-1}).to_count(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(Variable(-3.5).to_count(), 0u);
  EXPECT_EQ(Variable("-1").to_count(), std::nullopt);
  EXPECT_TRUE(Variable("0").to_bool());
  EXPECT_FALSE(Variable(0.0).to_bool());
  EXPECT_TRUE(Variable(std::numeric_limits<double>::quiet_NaN()).to_bool());
  EXPECT_TRUE(Variable(NamedConstant{0}).to_bool());
}

TEST(Variable, Ordering) {
  EXPECT_EQ(Variable::compare("10", 9), std::partial_ordering::greater);
  EXPECT_EQ(Variable::compare("10", "9"), std::partial_ordering::less);
  EXPECT_EQ(Variable::compare(Arr{}, "a"), std::partial_ordering::greater);
  EXPECT_EQ(Variable::compare(1.0, std::numeric_limits<double>::quiet_NaN()), std::partial_ordering::unordered);
  EXPECT_EQ(Variable::compare(1, NamedConstant{0}), std::partial_ordering::less);
  EXPECT_EQ(Variable::compare(NamedConstant{0}, 1), std::partial_ordering::less);
  EXPECT_TRUE(Variable::eq("abc", 0));
  EXPECT_TRUE(Variable::eq("10", 10.0));
  EXPECT_FALSE(Variable::eq(NamedConstant{1}, NamedConstant{1}));
  EXPECT_TRUE(Variable::eq(Arr{}, Arr{}));
}

}  // namespace
}  // namespace v016::common::expr
